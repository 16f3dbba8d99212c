// DocumentController: the window's table file as a document. New, Open, Open Recent, Save and
// Save As over a ToneDocument; the unsaved-changes question, the modified mark and the title.
// Before a save in place it compares the file on disk with the one it read or wrote last and
// asks when another program changed it; a change while nothing is unsaved is offered for
// reload (changedOnDisk) without a box. The table lives in the model and the settings in the
// window's fields while they are edited: the document is brought up to date from them
// whenever it is used.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "Questions.h"
#include "document/ToneDocument.h"

class QTableView;
class QUndoStack;
class TableLoader;
class ToneTableModel;
struct LoadedTable;

class DocumentController : public QObject {
    Q_OBJECT

public:
    /// The fields' texts and check box as the table file's settings.
    using FieldReader = std::function<brimsol::TableSettings()>;

    DocumentController(ToneTableModel* model, QTableView* grid, QUndoStack* undo,
                       FieldReader fields, QObject* parent = nullptr);

    /// Who answers the questions; not owned, never null once set.
    void SetQuestions(DocumentQuestions* questions) { m_questions = questions; }

    /// The document with the table and the fields as they are now.
    const brimsol::ToneDocument& Document();
    /// The document as last read, written or brought up to date, without the fields' edits
    /// since.
    const brimsol::ToneDocument& Held() const { return m_document; }
    /// The absolute path of the table file, or empty for a table not saved yet ("Untitled").
    QString TablePath() const;
    /// The folder that dialogs start in and relative names resolve against: the table file's,
    /// else the current folder.
    QString TableFolder() const;
    /// The file's name, or "Untitled".
    QString DisplayName() const;
    /// True when `path` names the open table's own file, by any path or link.
    bool IsOwnFile(const QString& path) const;

    /// True while the table or the fields hold changes that were not saved.
    bool IsModified() const;
    /// The one place that records unsaved changes: true records a change of the fields;
    /// false marks all as saved, the table's undo stack clean.
    void SetModified(bool modified);

    /// Emits the title and the modified mark as they stand.
    void UpdateTitle();

    /// The settings checked; on the first failing one emits settingRefused and returns false.
    bool CheckFields(brimsol::SettingsCheck& check);

    /// The start-up table and fields, as an untitled document; asks first. True when done.
    bool New();
    /// Files larger than this are read on a worker thread (a million rows take seconds).
    static constexpr qint64 kBackgroundReadBytes = qint64{1} << 20;

    /// Asks first, then opens `path`. True on success. A file larger than
    /// kBackgroundReadBytes is read on a worker: true then means that the read has started;
    /// loadEnded tells how it ended, and until then the table takes no edit.
    bool Open(const QString& path);
    /// True while a table file is read on the worker.
    bool IsLoading() const;
    /// Abandons the read going; the document stays as it was.
    void CancelLoad();
    /// Asks first, then the file to open.
    void OpenChosen();
    /// Asks first, then opens a recent table; one that no longer opens leaves the list.
    void OpenRecent(const QString& path);
    /// Saves in place once the table has a file, else as Save As. True when saved.
    bool Save();
    bool SaveAs();
    /// Writes the table and the fields' settings to `path`, the table's file from then on;
    /// asks first when `path` is the table's own file and another program changed it.
    bool SaveTo(const QString& path);
    /// False when the user cancelled or the save failed; true when nothing is lost by going on.
    bool MaybeSave();
    /// Reads the table file again, dropping the changes made here.
    bool Reload();

    /// The last tables opened or saved, newest first.
    QStringList RecentFiles() const;
    void ClearRecentFiles();

signals:
    void statusText(const QString& text);
    /// Further lines below the status text: those of `text`, then `moreLines` that are only
    /// counted (a long list names its first entries and counts the rest).
    void statusAppended(const QString& text, qsizetype moreLines = 0);
    /// "NAME[*] – Brimsol"; the mark shows while IsModified.
    void titleChanged(const QString& title);
    void modifiedChanged(bool modified);
    /// The table and the settings were replaced (New, Open, Reload, a save elsewhere): the
    /// fields show the document's settings again.
    void documentReplaced();
    /// A setting did not pass its check; the window shows `message` at its field.
    void settingRefused(brimsol::SettingField field, const QString& message);
    void recentFilesChanged();
    /// Another program changed the table file while nothing here is unsaved.
    void changedOnDisk(const QString& path);
    /// A table file is read on the worker: the window shows that it is busy and offers Cancel.
    void loadStarted(const QString& path);
    /// The read on the worker ended: opened (true), refused or cancelled (false).
    void loadEnded(bool opened);

private:
    /// Reads `path`, on the worker when it is large; `fromRecent` drops the recent entry of a
    /// file that does not open.
    bool Load(const QString& path, bool fromRecent = false);
    /// Makes `loaded` the document, or says why the file was not opened.
    bool TakeLoaded(LoadedTable& loaded);
    void OnLoadFinished();
    void ForgetRecentFile(const QString& path);
    void MarkMissingFiles(const std::vector<brimsol::MissingWaveFile>& missing);
    void AddRecentFile(const QString& path);
    void Watch();
    void OnFileChanged(const QString& path);

    ToneTableModel* m_model;
    QTableView* m_grid;
    QUndoStack* m_undo;
    FieldReader m_fields;
    DocumentQuestions* m_questions = nullptr;
    brimsol::ToneDocument m_document;
    bool m_fieldsModified = false;  // the table's changes are on the undo stack
    QFileSystemWatcher m_watcher;
    TableLoader* m_loader = nullptr;
    QString m_recentEntry;         // of the read going, when it came from Open Recent
    bool m_lockedForLoad = false;  // the model was locked by the read going
};
