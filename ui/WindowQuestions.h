// The questions of the document and of Make Wave File as the program asks them: file dialogs
// and message boxes over the window, and playback through the sound panel's player.
#pragma once

#include "Questions.h"

class QWidget;
class PreviewController;

class WindowQuestions : public DocumentQuestions, public MakeWaveQuestions {
public:
    /// The dialogs are modal over `window`; `player` plays what Make Wave File wrote.
    WindowQuestions(QWidget* window, PreviewController* player);

    QString ChooseTableToOpen(const QString& folder) override;
    QString ChooseTableToSave(const QString& folder, const QString& proposedName) override;
    SaveChoice AskSaveChanges(const QString& name) override;
    DiskChoice AskChangedOnDisk(const QString& path) override;
    bool AskReplaceLinkedFile(const QString& path) override;
    void ShowWarning(const QString& text) override;
    QString ChooseOutputPath(const QString& folder) override;
    bool StartPlayback(const QString& path, QString& error) override;
    bool AskStopRenderToQuit(const QString& path) override;

private:
    QWidget* m_window;
    PreviewController* m_player;
};
