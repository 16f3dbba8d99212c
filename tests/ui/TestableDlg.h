// The main dialog with every seam answered by the test: no real file dialog, message box or
// sound. Each call is recorded.
#pragma once

#include <QString>
#include <QStringList>

#include "CBrimsolDlg.h"

class TestableDlg : public CBrimsolDlg {
public:
    QString outputPath;  // answer of the save-file dialog; empty = Cancel
    QString tableToOpen;
    QString tableToSave;
    SaveChoice saveChoice = SaveChoice::Cancel;  // answer of the unsaved-changes question
    bool playbackWorks = true;

    int outputPathAsked = 0;
    int saveAsked = 0;
    int tableToSaveAsked = 0;
    QStringList warnings;
    QStringList played;

protected:
    QString ChooseOutputPath() override {
        ++outputPathAsked;
        return outputPath;
    }
    QString ChooseTableToOpen() override { return tableToOpen; }
    QString ChooseTableToSave() override {
        ++tableToSaveAsked;
        return tableToSave;
    }
    void ShowWarning(const QString& text) override { warnings << text; }
    SaveChoice AskSaveChanges() override {
        ++saveAsked;
        return saveChoice;
    }
    bool StartPlayback(const QString& path, QString& error) override {
        played << path;
        if (!playbackWorks) error = QStringLiteral("no audio device");
        return playbackWorks;
    }

public:
    bool replaceLinkedAnswer = false;  // answer of the question about a hard-linked file
    QStringList linkedFilesAsked;

protected:
    bool AskReplaceLinkedFile(const QString& path) override {
        linkedFilesAsked << path;
        return replaceLinkedAnswer;
    }
};
