// The main window with every question answered by the test: no real file dialog, message box
// or sound. Each call is recorded.
#pragma once

#include <QString>
#include <QStringList>

#include "CBrimsolDlg.h"
#include "Questions.h"

class TestableDlg : public CBrimsolDlg, public DocumentQuestions, public MakeWaveQuestions {
public:
    TestableDlg() { SetQuestions(this, this); }

    QString outputPath;  // answer of the save-file dialog; empty = Cancel
    QString tableToOpen;
    QString tableToSave;
    SaveChoice saveChoice = SaveChoice::Cancel;  // answer of the unsaved-changes question
    bool playbackWorks = true;

    int outputPathAsked = 0;
    int saveAsked = 0;
    int tableToSaveAsked = 0;
    QString proposedTableName;  // what the last save dialog proposed
    QStringList warnings;
    QStringList played;

    DiskChoice diskChoice = DiskChoice::Cancel;  // answer when the file changed on disk
    QStringList changedOnDiskAsked;

    QString ChooseOutputPath(const QString&) override {
        ++outputPathAsked;
        return outputPath;
    }
    QString ChooseTableToOpen(const QString&) override { return tableToOpen; }
    QString ChooseTableToSave(const QString&, const QString& proposedName) override {
        ++tableToSaveAsked;
        proposedTableName = proposedName;
        return tableToSave;
    }
    void ShowWarning(const QString& text) override { warnings << text; }
    SaveChoice AskSaveChanges(const QString&) override {
        ++saveAsked;
        return saveChoice;
    }
    DiskChoice AskChangedOnDisk(const QString& path) override {
        changedOnDiskAsked << path;
        return diskChoice;
    }
    bool StartPlayback(const QString& path, QString& error) override {
        played << path;
        if (!playbackWorks) error = QStringLiteral("no audio device");
        return playbackWorks;
    }

    bool stopRenderAnswer = true;  // answer when the window closes during a render
    QStringList stopRenderAsked;
    bool AskStopRenderToQuit(const QString& path) override {
        stopRenderAsked << path;
        return stopRenderAnswer;
    }

    bool replaceLinkedAnswer = false;  // answer of the question about a hard-linked file
    QStringList linkedFilesAsked;

    bool AskReplaceLinkedFile(const QString& path) override {
        linkedFilesAsked << path;
        return replaceLinkedAnswer;
    }
};
