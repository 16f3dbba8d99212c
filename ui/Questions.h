// What the document and the Make Wave File command ask the user, and the one warning box they
// show: each behind a small interface, answered by real dialogs in the program
// (WindowQuestions) and by the tests.
#pragma once

#include <QString>

/// What the user answers when changes would be lost.
enum class SaveChoice { Save, Discard, Cancel };
/// What the user answers when the table file changed on disk since it was opened.
enum class DiskChoice { Overwrite, Reload, Cancel };

/// The questions of the document: which file, and whether changes may be lost or replaced.
class DocumentQuestions {
public:
    virtual ~DocumentQuestions() = default;
    /// The table file to open, starting in `folder`; empty when the user cancelled.
    virtual QString ChooseTableToOpen(const QString& folder) = 0;
    /// The table file to save to, starting in `folder` with `proposedName`; empty on cancel.
    virtual QString ChooseTableToSave(const QString& folder, const QString& proposedName) = 0;
    /// Save, Discard or Cancel, when the table named `name` has unsaved changes.
    virtual SaveChoice AskSaveChanges(const QString& name) = 0;
    /// Overwrite, Reload or Cancel, when another program changed the table file at `path`.
    virtual DiskChoice AskChangedOnDisk(const QString& path) = 0;
    /// True when the user agrees to replace `path`, a file with other hard links, which then
    /// keep the old contents.
    virtual bool AskReplaceLinkedFile(const QString& path) = 0;
    /// A warning box captioned "Brimsol".
    virtual void ShowWarning(const QString& text) = 0;
};

/// The questions of Make Wave File, and the playback it starts.
class MakeWaveQuestions {
public:
    virtual ~MakeWaveQuestions() = default;
    /// The output path from a save-file dialog starting in `folder`; empty on cancel.
    virtual QString ChooseOutputPath(const QString& folder) = 0;
    /// As DocumentQuestions::AskReplaceLinkedFile, for the output file.
    virtual bool AskReplaceLinkedFile(const QString& path) = 0;
    /// A warning box captioned "Brimsol".
    virtual void ShowWarning(const QString& text) = 0;
    /// Starts playing `path` asynchronously; false and `error` when it cannot be played.
    virtual bool StartPlayback(const QString& path, QString& error) = 0;
    /// True when the user agrees to stop writing `path` (which is then not written) so that
    /// the window can close; false keeps the window open and the render going.
    virtual bool AskStopRenderToQuit(const QString& path) = 0;
};
