/*
 * Keeps the open table file as a document for the window. Load reads a small file at once and
 * hands a large one to TableLoader, whose finished signal reaches OnLoadFinished; both paths end
 * in TakeLoaded, which replaces m_document, watches the new file, gives the model its folder and
 * table and moves the path to the front of the recent list. Unsaved state has two sources:
 * m_fieldsModified for the fields and the undo stack's clean mark for the table, so every replace
 * or save ends with SetModified(false). Document() copies the model's table and the fields'
 * settings into m_document before it is used. SetQuestions must be called before any method that
 * asks or warns.
 */
#include "DocumentController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QModelIndex>
#include <QSettings>
#include <QTableView>
#include <QUndoStack>

#include <algorithm>

#include "StatusLine.h"
#include "TableLoader.h"
#include "ToneTableModel.h"
#include "files/SafeFile.h"
#include "table/ToneTable.h"

namespace {

// QSettings key of the recent list, a string list with the newest path first.
constexpr char kRecentFilesKey[] = "document/recentFiles";
constexpr int kMaxRecentFiles = 8;

// Converts between QString and the std::string paths of the document layer through Qt's local
// file-name encoding; FromLocal reverses it.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromLocal(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

DocumentController::DocumentController(ToneTableModel* model, QTableView* grid, QUndoStack* undo,
                                       FieldReader fields, QObject* parent)
        : QObject(parent), m_model(model), m_grid(grid), m_undo(undo), m_fields(std::move(fields)) {
    // Undoing or redoing back to the save point changes the stack's clean state, which changes
    // IsModified even though no field changed.
    connect(m_undo, &QUndoStack::cleanChanged, this,
            [this] { emit modifiedChanged(IsModified()); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &DocumentController::OnFileChanged);
    m_loader = new TableLoader(this);
    connect(m_loader, &TableLoader::finished, this, &DocumentController::OnLoadFinished);
}

// Refreshed on every call so that callers see the current edits; Held() returns the document
// without this refresh.
const brimsol::ToneDocument& DocumentController::Document() {
    m_document.SetTable(m_model->Table());
    m_document.SetFieldSettings(m_fields());
    return m_document;
}

QString DocumentController::TablePath() const {
    return FromLocal(m_document.Path());
}

QString DocumentController::TableFolder() const {
    return m_document.HasFile() ? FromLocal(m_document.Folder()) : QDir::currentPath();
}

QString DocumentController::DisplayName() const {
    return m_document.HasFile() ? QFileInfo(TablePath()).fileName() : tr("Untitled");
}

bool DocumentController::IsOwnFile(const QString& path) const {
    return m_document.IsOwnFile(LocalPath(path));
}

bool DocumentController::IsModified() const {
    // Table edits are tracked only by the undo stack and field edits only by the flag, so either
    // one makes the document modified.
    return m_fieldsModified || !m_undo->isClean();
}

void DocumentController::SetModified(bool modified) {
    m_fieldsModified = modified;
    // The current undo index becomes the save point, so undoing past it marks the table modified
    // again.
    if (!modified) m_undo->setClean();
    emit modifiedChanged(IsModified());
}

void DocumentController::UpdateTitle() {
    emit titleChanged(tr("%1[*] \u2013 %2").arg(DisplayName(), QStringLiteral("Brimsol")));
    emit modifiedChanged(IsModified());
}

// `check` is filled whether the check passes or fails; only its first error is reported.
bool DocumentController::CheckFields(brimsol::SettingsCheck& check) {
    check = Document().CheckedSettings();
    if (check.ok) return true;
    const brimsol::SettingNote& bad = check.errors.front();
    emit settingRefused(bad.field, QString::fromStdString(bad.message));
    return false;
}

bool DocumentController::New() {
    if (!MaybeSave()) return false;
    // A read still running would otherwise replace the new blank table when it finishes.
    CancelLoad();
    m_document.Reset();
    // After Reset there is no file, so this only drops the old file's watch.
    Watch();
    m_model->SetFolder({});
    m_model->SetTable(brimsol::ToneTable());
    emit documentReplaced();
    SetModified(false);
    UpdateTitle();
    emit statusText(tr("A new table."));
    return true;
}

bool DocumentController::Open(const QString& path) {
    if (!MaybeSave()) return false;
    return Load(path);
}

void DocumentController::OpenChosen() {
    if (!MaybeSave()) return;
    const QString path = m_questions->ChooseTableToOpen(TableFolder());
    // An empty path means the dialog was cancelled, and nothing changes.
    if (!path.isEmpty()) Load(path);
}

void DocumentController::OpenRecent(const QString& path) {
    if (!MaybeSave()) return;
    Load(path, true);
}

void DocumentController::ForgetRecentFile(const QString& path) {
    // Gone or no longer a table: the warning said why; the entry goes.
    QSettings settings;
    QStringList list = settings.value(kRecentFilesKey).toStringList();
    list.removeAll(path);
    settings.setValue(kRecentFilesKey, list);
    emit recentFilesChanged();
}

bool DocumentController::Reload() {
    // No MaybeSave here: a reload discards the unsaved changes.
    return Load(TablePath());
}

bool DocumentController::IsLoading() const {
    return m_loader->IsLoading();
}

void DocumentController::CancelLoad() {
    if (!IsLoading()) return;
    m_loader->Cancel();
    // The model is unlocked only when this read locked it; a model that was locked before stays
    // locked.
    if (m_lockedForLoad) m_model->SetLocked(false);
    m_lockedForLoad = false;
    emit statusText(tr("Cancelled: the table was not opened."));
    emit loadEnded(false);
}

bool DocumentController::Load(const QString& path, bool fromRecent) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A second load cancels the first, which emits loadEnded(false) for the first one.
    if (IsLoading()) CancelLoad();
    // The threshold is 1,048,576 bytes, so a 2,000,000-byte file goes to the worker. A missing
    // file has size 0 and is read at once, so its error shows straight away.
    if (QFileInfo(absolute).size() > kBackgroundReadBytes) {
        // Kept because `fromRecent` is no longer at hand when the worker finishes.
        m_recentEntry = fromRecent ? path : QString();
        // Records whether the lock is ours to undo, because the model may already be locked.
        m_lockedForLoad = !m_model->IsLocked();
        m_model->SetLocked(true);  // an edit now would be lost when the new table arrives
        m_loader->Start(LocalPath(absolute));
        emit statusText(tr("Opening %1 ...").arg(Native(absolute)));
        emit loadStarted(absolute);
        return true;
    }
    LoadedTable loaded;
    loaded.path = LocalPath(absolute);
    loaded.result = loaded.document.Load(loaded.path);
    const bool opened = TakeLoaded(loaded);
    // `path` is the recent entry as stored, so removeAll in ForgetRecentFile matches it exactly.
    if (!opened && fromRecent) ForgetRecentFile(path);
    return opened;
}

void DocumentController::OnLoadFinished() {
    std::unique_ptr<LoadedTable> loaded = m_loader->TakeResult();
    // Without a result nothing changes, and loadEnded is not emitted.
    if (!loaded) return;
    if (m_lockedForLoad) m_model->SetLocked(false);
    m_lockedForLoad = false;
    const bool opened = TakeLoaded(*loaded);
    if (!opened && !m_recentEntry.isEmpty()) ForgetRecentFile(m_recentEntry);
    emit loadEnded(opened);
}

bool DocumentController::TakeLoaded(LoadedTable& loaded) {
    const QString absolute = FromLocal(loaded.path);
    // On failure the document, the model and the watch stay as they were.
    if (!loaded.result.ok) {
        m_questions->ShowWarning(
            tr("The table was not opened.\n%1").arg(QString::fromStdString(loaded.result.error)));
        return false;
    }
    m_document = std::move(loaded.document);
    Watch();
    m_model->SetFolder(m_document.Folder());
    m_model->SetTable(m_document.Table());
    emit documentReplaced();
    SetModified(false);
    UpdateTitle();
    AddRecentFile(absolute);
    emit statusText(tr("Opened %1.").arg(Native(absolute)));
    // Runs after the status text, so the list of missing files appears below "Opened".
    MarkMissingFiles(loaded.result.missingFiles);
    return true;
}

bool DocumentController::Save() {
    if (!m_document.HasFile()) return SaveAs();
    return SaveTo(TablePath());
}

bool DocumentController::SaveAs() {
    // An untitled table proposes the translated "Untitled" followed by ".brimsol.csv".
    const QString proposed = m_document.HasFile() ? QFileInfo(TablePath()).fileName()
                                                  : DisplayName() + QStringLiteral(".brimsol.csv");
    const QString path = m_questions->ChooseTableToSave(TableFolder(), proposed);
    if (path.isEmpty()) return false;
    return SaveTo(path);
}

bool DocumentController::SaveTo(const QString& path) {
    brimsol::SettingsCheck check;
    // An invalid field stops the save before any dialog or disk access.
    if (!CheckFields(check)) return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Only a save over the table's own file asks; a save to another file ignores changes made on
    // disk. Reload discards the edits and returns false, because nothing was saved.
    if (m_document.ChangedOnDisk() && IsOwnFile(absolute)) {
        switch (m_questions->AskChangedOnDisk(TablePath())) {
            case DiskChoice::Overwrite:
                break;
            case DiskChoice::Reload:
                Reload();
                return false;
            case DiskChoice::Cancel:
                return false;
        }
    }
    brimsol::SafeFileOptions options;
    // When the file has other hard links, the user must agree before it is replaced; if they
    // decline, nothing is saved.
    options.replaceLinkedFile = brimsol::OtherHardLinks(LocalPath(absolute)) > 0;
    if (options.replaceLinkedFile && !m_questions->AskReplaceLinkedFile(path)) return false;

    // Taken before saving, because a rebased save resets the model's table and with it the current
    // cell.
    const QModelIndex current = m_grid->currentIndex();
    const brimsol::ToneDocument::SaveResult saved = m_document.Save(LocalPath(absolute), options);
    if (!saved.ok) {
        m_questions->ShowWarning(tr("Cannot save the table %1:\n%2")
                                     .arg(Native(path), QString::fromStdString(saved.error)));
        return false;
    }
    Watch();
    const std::string folder = m_document.Folder();
    // The folder changes when the table is saved elsewhere, and relative wave names resolve
    // against it, so missing files are marked again only then.
    const bool moved = folder != m_model->Folder();
    if (moved) m_model->SetFolder(folder);
    if (saved.rebased) {
        m_model->SetTable(m_document.Table());
        m_grid->setCurrentIndex(current);
    }
    // Emitted after every successful save, including a save in place.
    emit documentReplaced();
    SetModified(false);
    UpdateTitle();
    AddRecentFile(absolute);
    emit statusText(tr("Saved the table to %1.").arg(Native(absolute)));
    if (moved) MarkMissingFiles(saved.missingFiles);
    return true;
}

bool DocumentController::MaybeSave() {
    if (!IsModified()) return true;
    switch (m_questions->AskSaveChanges(DisplayName())) {
        case SaveChoice::Save:
            // Save may open the Save As dialog; cancelling it returns false, so the caller stops
            // too.
            return Save();
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            return false;
    }
    // Reached only by a value outside the three choices.
    return false;
}

void DocumentController::MarkMissingFiles(const std::vector<brimsol::MissingWaveFile>& missing) {
    if (missing.empty()) return;
    // The status line keeps a few hundred lines: the cells after those are only counted.
    const auto listed = std::min<qsizetype>(qsizetype(missing.size()), StatusLine::kMaxKeptLines);
    QStringList lines;
    lines << tr("Missing files (these voices render without their samples):");
    for (qsizetype i = 0; i < qsizetype(missing.size()); ++i) {
        const brimsol::MissingWaveFile& cell = missing[std::size_t(i)];
        const QString reason = tr("%1 cannot be opened: %2")
                                   .arg(Native(FromLocal(brimsol::ResolveWaveFileName(
                                            cell.column, cell.name, m_model->Folder()))),
                                        QString::fromStdString(cell.reason));
        // Every missing cell is marked in the model, including those past the listed ones.
        m_model->MarkMissingFile(cell.row, cell.column, reason);
        if (i >= listed) continue;
        lines << tr("row %1, \"%2\": \"%3\"")
                     .arg(cell.row)
                     .arg(QString::fromStdString(brimsol::ToneTable::HeaderText(cell.column)),
                          FromLocal(cell.name));
    }
    emit statusAppended(lines.join(QLatin1Char('\n')), qsizetype(missing.size()) - listed);
}

QStringList DocumentController::RecentFiles() const {
    return QSettings().value(kRecentFilesKey).toStringList();
}

void DocumentController::ClearRecentFiles() {
    QSettings().remove(kRecentFilesKey);
    emit recentFilesChanged();
}

void DocumentController::AddRecentFile(const QString& path) {
    QSettings settings;
    QStringList recent = settings.value(kRecentFilesKey).toStringList();
    // Removing and then prepending moves a path that is already listed to the front without a
    // duplicate: [A, B, C] with B opened becomes [B, A, C]. A ninth entry pushes out the oldest.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kMaxRecentFiles) recent.removeLast();
    settings.setValue(kRecentFilesKey, recent);
    emit recentFilesChanged();
}

void DocumentController::Watch() {
    // All watched paths are removed first, so only the current table file is ever watched.
    if (!m_watcher.files().isEmpty()) m_watcher.removePaths(m_watcher.files());
    if (m_document.HasFile()) m_watcher.addPath(TablePath());
}

void DocumentController::OnFileChanged(const QString& path) {
    // Editors and spreadsheets save by writing a new file and renaming it over the old one:
    // the watch went with the old file, so the path is watched again.
    if (!m_watcher.files().contains(path) && QFileInfo::exists(path)) m_watcher.addPath(path);
    // Only the document's own file counts, only when the document finds its content changed, and
    // only while nothing is unsaved; with unsaved changes, SaveTo asks instead.
    if (path != TablePath() || !m_document.ChangedOnDisk() || IsModified()) return;
    emit changedOnDisk(path);
}
