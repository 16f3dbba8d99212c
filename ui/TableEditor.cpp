/*
 * Turns gestures on the grid into undoable changes of the ToneTableModel. Each editing action
 * first calls CanChange, reads the selection through SelectedCells, SelectedArea or SelectedRows,
 * gathers cell texts in a CellChangeSet or builds a row command, and pushes one step onto m_undo.
 * It then moves the selection and emits statusText with a count of changed cells and any refused
 * ones. Typing reaches RecordEdit through the model's edit recorder, so typed text and menu
 * actions share one history, which a model reset clears. Dropped wave files arrive through the
 * event filter on the grid's viewport and go through the same paste path.
 */
#include "TableEditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTableView>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>
#include <map>
#include <set>

#include "CellChangeSet.h"
#include "InsertRowsCommand.h"
#include "MoveRowsCommand.h"
#include "RemoveRowsCommand.h"
#include "ToneTableModel.h"
#include "files/MessageText.h"
#include "table/ToneTable.h"
#include "table/WaveFileNames.h"

namespace {

constexpr char kCsvMimeType[] = "text/csv";

QString Header(int column) {
    return QString::fromStdString(brimsol::ToneTable::HeaderText(column));
}

// Singular or plural count, as used in every status message below.
QString Cells(int count) {
    return count == 1 ? QObject::tr("1 cell") : QObject::tr("%1 cells").arg(count);
}

// "3 cells were rejected and kept their text; the first, row 2 "Main Frequency": "abc".
// Main Frequency takes a number from 0.00001 to below 50000 (Hz)."
QString Rejected(int count, int row, int column, const std::string& text) {
    // Rows are reported one-based; the cell's rule from ToneTable::CellRule closes the message.
    return QObject::tr(
               "%1 %2 rejected and kept %3 text; the first, row %4 \"%5\": \"%6\". "
               "%7.")
        .arg(Cells(count), count == 1 ? QObject::tr("was") : QObject::tr("were"),
             count == 1 ? QObject::tr("its") : QObject::tr("their"))
        .arg(row + 1)
        .arg(Header(column), QString::fromStdString(brimsol::MessageText(text)),
             QString::fromStdString(brimsol::ToneTable::CellRule(column)));
}

// Only local files whose suffix is "wav" in any case count as wave files.
bool IsWaveFileUrl(const QUrl& url) {
    return url.isLocalFile() &&
           QFileInfo(url.toLocalFile()).suffix().compare("wav", Qt::CaseInsensitive) == 0;
}

}  // namespace

TableEditor::TableEditor(QTableView* grid, ToneTableModel* model, QObject* parent)
        : QObject(parent), m_grid(grid), m_model(model), m_undo(new QUndoStack(this)) {
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->viewport()->setAcceptDrops(true);
    // Drag and drop events arrive at the viewport rather than at the view, hence the filter there.
    m_grid->viewport()->installEventFilter(this);
    // The model calls back once per typed edit with the old and new text, so that edit becomes an
    // undo step here.
    m_model->SetEditRecorder(
        [this](int row, int column, const std::string& oldText, const std::string& newText) {
            RecordEdit(row, column, oldText, newText);
        });
    // A table replaced as a whole (opened, new) starts a history of its own.
    connect(m_model, &QAbstractItemModel::modelReset, m_undo, &QUndoStack::clear);
    BuildActions();
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TableEditor::UpdateActions);
    UpdateActions();
}

// Every action is owned by the editor and appended to m_actions in order, which becomes the grid's
// context menu.
QAction* TableEditor::AddAction(const QString& text, const char* name,
                                const QList<QKeySequence>& keys, void (TableEditor::*slot)(),
                                Qt::ShortcutContext context) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setShortcutContext(context);
    connect(action, &QAction::triggered, this, slot);
    m_actions.append(action);
    return action;
}

void TableEditor::BuildActions() {
    const auto separator = [this] {
        auto* s = new QAction(this);
        s->setSeparator(true);
        m_actions.append(s);
    };
    // Undo and redo work wherever the focus is in the window, except in a text field, which
    // keeps its own; the others act on the grid and so only while it has the focus.
    constexpr Qt::ShortcutContext kWindow = Qt::WindowShortcut;
    constexpr Qt::ShortcutContext kGrid = Qt::WidgetWithChildrenShortcut;
    m_undoAction =
        AddAction(tr("&Undo"), "undoAction", {QKeySequence::Undo}, &TableEditor::Undo, kWindow);
    m_redoAction = AddAction(
        tr("&Redo"), "redoAction",
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
        &TableEditor::Redo, kWindow);
    separator();
    AddAction(tr("Cu&t"), "cutAction",
              {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
              &TableEditor::Cut, kGrid);
    AddAction(tr("&Copy"), "copyAction",
              {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)},
              &TableEditor::Copy, kGrid);
    AddAction(tr("&Paste"), "pasteAction",
              {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
              &TableEditor::Paste, kGrid);
    AddAction(tr("Cl&ear"), "clearAction", {QKeySequence(Qt::Key_Delete)}, &TableEditor::Clear,
              kGrid);
    AddAction(tr("Fill &Down"), "fillDownAction", {QKeySequence(Qt::CTRL | Qt::Key_D)},
              &TableEditor::FillDown, kGrid);
    AddAction(tr("Select &All"), "selectAllAction", {QKeySequence(Qt::CTRL | Qt::Key_A)},
              &TableEditor::SelectAll, kGrid);
    separator();
    AddAction(tr("Insert Row A&bove"), "insertRowAboveAction",
              {QKeySequence(Qt::CTRL | Qt::Key_Plus)}, &TableEditor::InsertRowsAbove, kGrid);
    AddAction(tr("Insert Row Be&low"), "insertRowBelowAction", {}, &TableEditor::InsertRowsBelow,
              kGrid);
    AddAction(tr("Dupl&icate Row"), "duplicateRowAction",
              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)}, &TableEditor::DuplicateRows, kGrid);
    AddAction(tr("Delete Row&s"), "deleteRowsAction", {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
              &TableEditor::DeleteRows, kGrid);
    AddAction(tr("&Move Row Up"), "moveRowUpAction", {QKeySequence(Qt::ALT | Qt::Key_Up)},
              &TableEditor::MoveRowsUp, kGrid);
    AddAction(tr("Move Row Dow&n"), "moveRowDownAction", {QKeySequence(Qt::ALT | Qt::Key_Down)},
              &TableEditor::MoveRowsDown, kGrid);
    separator();
    m_chooseAction = AddAction(tr("Choose &Wave File..."), "chooseWaveFileAction",
                               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W)},
                               &TableEditor::ChooseWaveFile, kGrid);

    // The stack starts empty, so both start disabled and then follow canUndoChanged and
    // canRedoChanged.
    m_undoAction->setEnabled(false);
    m_redoAction->setEnabled(false);
    connect(m_undo, &QUndoStack::canUndoChanged, m_undoAction, &QAction::setEnabled);
    connect(m_undo, &QUndoStack::canRedoChanged, m_redoAction, &QAction::setEnabled);
    // The menu item names the step, e.g. "Undo Paste", and falls back to the plain text when there
    // is none.
    connect(m_undo, &QUndoStack::undoTextChanged, this, [this](const QString& text) {
        m_undoAction->setText(text.isEmpty() ? tr("&Undo") : tr("&Undo %1").arg(text));
    });
    connect(m_undo, &QUndoStack::redoTextChanged, this, [this](const QString& text) {
        m_redoAction->setText(text.isEmpty() ? tr("&Redo") : tr("&Redo %1").arg(text));
    });

    m_grid->addActions(m_actions);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TableEditor::UpdateActions() {
    // Enabled only when the current cell lies in a file column; with no current cell the column is
    // -1.
    m_chooseAction->setEnabled(brimsol::IsFileColumn(m_grid->currentIndex().column()));
}

// Called first by every editing slot; while the model is locked it says why in the status line and
// refuses.
bool TableEditor::CanChange() {
    if (!m_model->IsLocked()) return true;
    emit statusText(tr("The table cannot change while a wave file is being made."));
    return false;
}

// With nothing selected, the current cell stands for the selection, so the actions also work on a
// lone current cell.
QModelIndexList TableEditor::SelectedCells() const {
    QModelIndexList cells = m_grid->selectionModel()->selectedIndexes();
    if (cells.isEmpty() && m_grid->currentIndex().isValid()) cells.append(m_grid->currentIndex());
    return cells;
}

TableEditor::Area TableEditor::SelectedArea() const {
    // The area starts inverted (top = rowCount, bottom = -1, and likewise for columns), so an
    // empty selection leaves bottom < top, which callers test.
    Area area{m_model->rowCount(), brimsol::kColumnCount, -1, -1};
    for (const QModelIndex& cell : SelectedCells()) {
        area.top = std::min(area.top, cell.row());
        area.bottom = std::max(area.bottom, cell.row());
        area.left = std::min(area.left, cell.column());
        area.right = std::max(area.right, cell.column());
    }
    return area;
}

std::vector<int> TableEditor::SelectedRows() const {
    // A set sorts and removes duplicates: cells in rows 5, 2 and 5 give rows {2, 5}.
    std::set<int> rows;
    for (const QModelIndex& cell : SelectedCells()) rows.insert(cell.row());
    return {rows.begin(), rows.end()};
}

void TableEditor::SelectArea(const Area& area) {
    // An inverted (empty) area changes nothing.
    if (area.bottom < area.top || area.right < area.left) return;
    const QModelIndex topLeft = m_model->index(area.top, area.left);
    const QItemSelection selection(topLeft, m_model->index(area.bottom, area.right));
    // The current index is moved to the top-left corner without touching the selection; the
    // rectangle then replaces the whole selection.
    m_grid->selectionModel()->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
    m_grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Returns the count of changed cells; when TakeCommand gives null, nothing is pushed.
int TableEditor::Push(CellChangeSet& changes, const QString& name) {
    const int changed = changes.Changed();
    if (QUndoCommand* command = changes.TakeCommand(m_model, name)) m_undo->push(command);
    return changed;
}

QString TableEditor::Refusals(const CellChangeSet& changes) {
    if (changes.Refused() == 0) return {};
    const CellTextAt& first = changes.FirstRefused();
    // The leading space lets the result follow a sentence that has already ended.
    return " " + Rejected(changes.Refused(), first.row, first.column, first.text);
}

void TableEditor::RecordEdit(int row, int column, const std::string& oldText,
                             const std::string& newText) {
    CellChangeSet changes(m_model);
    changes.Offer(row, column, oldText, newText);
    // Each typed edit is its own step, named with the one-based row and the column's header.
    Push(changes, tr("Typing in row %1 \"%2\"").arg(row + 1).arg(Header(column)));
}

// The status line says what was undone or redone, so that it no longer reports the step
// that has just been taken back.
void TableEditor::Undo() {
    if (!CanChange() || !m_undo->canUndo()) return;
    // The text is read before undo(), because afterwards undoText names the step before it.
    const QString text = m_undo->undoText();
    m_undo->undo();
    emit statusText(tr("Undone: %1.").arg(text));
}

void TableEditor::Redo() {
    if (!CanChange() || !m_undo->canRedo()) return;
    const QString text = m_undo->redoText();
    m_undo->redo();
    emit statusText(tr("Redone: %1.").arg(text));
}

// Copies the bounding rectangle of the selection: selecting B2 and D3 gives 2 rows by 3 columns,
// with the unselected cells empty. The status counts the selected cells, not the rectangle.
void TableEditor::Copy() {
    const Area area = SelectedArea();
    if (area.bottom < area.top) return;
    // The rectangle around the selection; cells inside it that are not selected copy empty.
    brimsol::CellBlock block(static_cast<std::size_t>(area.bottom - area.top + 1),
                             std::vector<std::string>(area.right - area.left + 1));
    for (const QModelIndex& cell : SelectedCells()) {
        block[static_cast<std::size_t>(cell.row() - area.top)]
             [static_cast<std::size_t>(cell.column() - area.left)] =
                 m_model->Text(cell.row(), cell.column());
    }
    // The clipboard takes the data; it holds tab-separated plain text and the same block as CSV
    // under text/csv.
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(brimsol::FormatCellBlockText(block, '\t')));
    data->setData(kCsvMimeType,
                  QByteArray::fromStdString(brimsol::FormatCellBlockText(block, ',')));
    QApplication::clipboard()->setMimeData(data);
    emit statusText(tr("Copied %1 (%2 rows by %3 columns).")
                        .arg(Cells(static_cast<int>(SelectedCells().size())))
                        .arg(area.bottom - area.top + 1)
                        .arg(area.right - area.left + 1));
}

void TableEditor::Cut() {
    if (!CanChange()) return;
    // Copies before clearing so the clipboard holds the texts; the clearing is one undo step named
    // "Cut".
    Copy();
    ClearCells(SelectedCells(), tr("Cut"), tr("Cut"));
}

void TableEditor::Clear() {
    if (!CanChange()) return;
    ClearCells(SelectedCells(), tr("Clear"), tr("Cleared"));
}

void TableEditor::ClearCells(const QModelIndexList& cells, const QString& actionName,
                             const QString& verb) {
    CellChangeSet changes(m_model);
    // Every cell is offered empty text; cells whose column takes no empty text are refused and
    // counted as kept.
    for (const QModelIndex& cell : cells) changes.Offer(cell.row(), cell.column(), std::string());
    const int cleared = Push(changes, actionName);
    QString text = tr("%1 %2.").arg(verb, Cells(cleared));
    const int kept = changes.Refused();
    if (kept > 0) {
        text += tr(" %1 kept %2 text: \"%3\" takes no empty text.")
                    .arg(Cells(kept), kept == 1 ? tr("its") : tr("their"),
                         Header(changes.FirstRefused().column));
    }
    emit statusText(text);
}

void TableEditor::Paste() {
    PasteMimeData(QApplication::clipboard()->mimeData());
}

void TableEditor::PasteMimeData(const QMimeData* data) {
    if (!CanChange()) return;
    if (data == nullptr) return;
    // Plain text is preferred and read with tabs; CSV is used only when the data has no text.
    brimsol::CellBlock block;
    if (data->hasText())
        block = brimsol::ParseCellBlockText(data->text().toStdString(), '\t');
    else if (data->hasFormat(kCsvMimeType))
        block = brimsol::ParseCellBlockText(data->data(kCsvMimeType).toStdString(), ',');
    if (block.empty()) {
        emit statusText(tr("Nothing to paste: the clipboard holds no text."));
        return;
    }
    const Area area = SelectedArea();
    // With neither a selection nor a current cell there is nowhere to paste.
    if (area.bottom < area.top) return;
    // One value onto several cells fills every selected cell with it.
    if (block.size() == 1 && block.front().size() == 1 && SelectedCells().size() > 1) {
        const std::string value = block.front().front();
        CellChangeSet changes(m_model);
        for (const QModelIndex& cell : SelectedCells())
            changes.Offer(cell.row(), cell.column(), value);
        const int pasted = Push(changes, tr("Paste"));
        emit statusText(tr("Pasted %1.").arg(Cells(pasted)) + Refusals(changes));
        return;
    }
    // Otherwise the block's top-left lands on the selection's top-left, whatever the selection's
    // size.
    PasteBlock(area.top, area.left, std::move(block), tr("Paste"), tr("Pasted"));
}

void TableEditor::PasteBlock(int row, int column, brimsol::CellBlock block,
                             const QString& actionName, const QString& verb) {
    // A block copied with the table's own header row above it leaves that row out.
    const auto& head = block.front();
    // The first row counts as a header only if it fits within the columns from `column` on and
    // each cell equals that column's header text; pasting at column 2 checks the headers of
    // columns 2, 3 and so on.
    bool isHeader = column + static_cast<int>(head.size()) <= brimsol::kColumnCount;
    for (std::size_t c = 0; isHeader && c < head.size(); ++c)
        isHeader = head[c] == brimsol::ToneTable::HeaderText(column + static_cast<int>(c));
    if (isHeader) block.erase(block.begin());
    // A block that held only the header row pastes nothing.
    if (block.empty()) return;

    const int rows = static_cast<int>(block.size());
    const int width = static_cast<int>(block.front().size());
    const int oldRowCount = m_model->rowCount();
    // Rows reaching past the end are added: with 5 rows, 4 pasted at row 3 add 3 + 4 - 5 = 2.
    const int added = std::max(0, row + rows - oldRowCount);

    CellChangeSet changes(m_model);
    int outside = 0;
    for (int r = 0; r < rows; ++r) {
        const int at = row + r;
        for (int c = 0; c < width; ++c) {
            const int col = column + c;
            const std::string& text =
                block[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            // Cells right of the last column are dropped, and only the non-empty ones are counted
            // in the status.
            if (col >= brimsol::kColumnCount) {
                if (!text.empty()) ++outside;
                continue;
            }
            // A row the paste adds holds "blank" until a text replaces it.
            const std::string old =
                at < oldRowCount ? m_model->Text(at, col) : ToneTableModel::BlankRow()[col];
            // For an added row the old text is the blank row's cell, so the offer compares against
            // what the insertion will create.
            changes.Offer(at, col, old, text);
        }
    }
    const int pasted = changes.Changed();
    // One parent step holds the row insertion and the cell changes as children, so a single undo
    // removes both. The insertion is made first, so on redo the rows exist before their cells
    // change. When nothing changes and no row is added, nothing is pushed.
    if (pasted > 0 || added > 0) {
        auto* step = new QUndoCommand(actionName);
        if (added > 0) {
            new InsertRowsCommand(m_model, oldRowCount,
                                  std::vector<std::vector<std::string>>(
                                      static_cast<std::size_t>(added), ToneTableModel::BlankRow()),
                                  actionName, step);
        }
        changes.TakeCommand(m_model, actionName, step);
        m_undo->push(step);
    }
    // The pasted rectangle is selected, cut at the last column.
    SelectArea({row, column, row + rows - 1, std::min(column + width, brimsol::kColumnCount) - 1});

    QString text = tr("%1 %2").arg(verb, Cells(pasted));
    if (added > 0) text += added == 1 ? tr(" into 1 new row") : tr(" into %1 new rows").arg(added);
    text += ".";
    if (isHeader) text += tr(" The header row was left out.");
    text += Refusals(changes);
    if (outside > 0) text += tr(" %1 beyond the last column left out.").arg(Cells(outside));
    emit statusText(text);
}

void TableEditor::FillDown() {
    if (!CanChange()) return;
    // Each selected column takes the text of its top selected cell; a selection of one row
    // takes the row above it, as spreadsheets do.
    std::map<int, std::vector<int>> rowsByColumn;
    for (const QModelIndex& cell : SelectedCells())
        rowsByColumn[cell.column()].push_back(cell.row());
    CellChangeSet changes(m_model);
    for (auto& [column, rows] : rowsByColumn) {
        std::sort(rows.begin(), rows.end());
        int source = rows.front();
        std::size_t from = 1;
        // With one selected cell in a column, the source is the row above: a lone cell in row 4
        // takes row 3's text. A lone cell in row 0 has no row above and is skipped.
        if (rows.size() == 1) {
            if (source == 0) continue;
            --source;
            from = 0;
        }
        // The changes are only gathered here, so every source text is read before any cell
        // changes.
        const std::string value = m_model->Text(source, column);
        for (std::size_t i = from; i < rows.size(); ++i) changes.Offer(rows[i], column, value);
    }
    const int filled = Push(changes, tr("Fill Down"));
    emit statusText(tr("Filled %1.").arg(Cells(filled)) + Refusals(changes));
}

void TableEditor::SelectAll() {
    m_grid->selectAll();
}

void TableEditor::InsertRows(int at, int count, const QString& actionName) {
    if (count < 1) return;
    // The new rows are all blank; the whole insertion is one undo step.
    m_undo->push(
        new InsertRowsCommand(m_model, at,
                              std::vector<std::vector<std::string>>(static_cast<std::size_t>(count),
                                                                    ToneTableModel::BlankRow()),
                              actionName));
    emit statusText(count == 1 ? tr("Inserted 1 row.") : tr("Inserted %1 rows.").arg(count));
}

void TableEditor::InsertRowsAbove() {
    if (!CanChange()) return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    const QModelIndex current = m_grid->currentIndex();
    const int count = static_cast<int>(rows.size());
    // As many rows as distinct selected rows are inserted at the first of them: with rows 2 and 5
    // selected, two blank rows go in at row 2.
    InsertRows(rows.front(), count, tr("Insert Row Above"));
    // The row the user acted on moved down below the new rows; the cell goes with it.
    if (current.isValid()) KeepCurrentCell(current.row() + count, current.column());
}

void TableEditor::InsertRowsBelow() {
    if (!CanChange()) return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    const QModelIndex current = m_grid->currentIndex();
    // The current cell's row is unchanged, since the rows go below the last selected one.
    InsertRows(rows.back() + 1, static_cast<int>(rows.size()), tr("Insert Row Below"));
    if (current.isValid()) KeepCurrentCell(current.row(), current.column());
}

void TableEditor::DuplicateRows() {
    if (!CanChange()) return;
    const Area area = SelectedArea();
    if (area.bottom < area.top) return;
    std::vector<std::vector<std::string>> copies;
    // Every row of the selected area is copied, including rows between the selected cells that
    // hold no selected cell.
    for (int row = area.top; row <= area.bottom; ++row)
        copies.push_back(m_model->Table().RowCells(row + 1));
    const int count = static_cast<int>(copies.size());
    const QModelIndex current = m_grid->currentIndex();
    m_undo->push(new InsertRowsCommand(m_model, area.bottom + 1, std::move(copies),
                                       count == 1 ? tr("Duplicate Row") : tr("Duplicate Rows")));
    // The copies go below; the current cell stays on the row it was on, the original.
    if (current.isValid())
        KeepCurrentCell(current.row(), current.column());
    else
        SelectArea({area.bottom + 1, area.left, area.bottom + count, area.right});
    emit statusText(count == 1 ? tr("Duplicated 1 row.") : tr("Duplicated %1 rows.").arg(count));
}

void TableEditor::DeleteRows() {
    if (!CanChange()) return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    // The current cell's column is kept for the new current cell, or column 0 when there is no
    // current cell.
    const int column = std::max(0, m_grid->currentIndex().column());
    const int count = static_cast<int>(rows.size());
    m_undo->push(
        new RemoveRowsCommand(m_model, rows, count == 1 ? tr("Delete Row") : tr("Delete Rows")));
    // The new current row is where the first removed row was, or the last remaining row when the
    // removal reached the end; with no rows left it is -1.
    const int at = std::min(rows.front(), m_model->rowCount() - 1);
    m_grid->selectionModel()->setCurrentIndex(m_model->index(at, column),
                                              QItemSelectionModel::ClearAndSelect);
    emit statusText(count == 1 ? tr("Deleted 1 row.") : tr("Deleted %1 rows.").arg(count));
}

void TableEditor::MoveRows(int offset) {
    if (!CanChange()) return;
    const Area area = SelectedArea();
    if (area.bottom < area.top) return;
    const int count = area.bottom - area.top + 1;
    // A block that would move past the first or the last row does not move.
    if (area.top + offset < 0 || area.bottom + offset >= m_model->rowCount()) return;
    const QModelIndex current = m_grid->currentIndex();
    m_undo->push(new MoveRowsCommand(m_model, area.top, count, offset,
                                     offset < 0 ? tr("Move Row Up") : tr("Move Row Down")));
    // The selection and the current cell move with the rows, so that the next typed text
    // lands in the voice that was moved.
    SelectArea({area.top + offset, area.left, area.bottom + offset, area.right});
    if (current.isValid()) {
        // Example: rows 2 to 4 moved up by one; a current cell in row 3 goes to 2, and one in row
        // 1, the row passed, goes to 4.
        int row = current.row();
        if (row >= area.top && row <= area.bottom)
            row += offset;
        else if (offset < 0 && row == area.top + offset)
            row = area.bottom;  // the row the block passed moved below it
        else if (offset > 0 && row == area.bottom + offset)
            row = area.top;
        m_grid->selectionModel()->setCurrentIndex(m_model->index(row, current.column()),
                                                  QItemSelectionModel::NoUpdate);
    }
}

void TableEditor::KeepCurrentCell(int row, int column) {
    const QModelIndex cell = m_model->index(row, column);
    // A row or column outside the table gives an invalid index, and the current cell is then left
    // alone.
    if (cell.isValid())
        m_grid->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
}

void TableEditor::MoveRowsUp() {
    MoveRows(-1);
}

void TableEditor::MoveRowsDown() {
    MoveRows(1);
}

QString TableEditor::WaveFileName(const QString& path) const {
    const QString folder = TableFolder();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString relative = QDir(folder).relativeFilePath(absolute);
    return QFileInfo(relative).isAbsolute() ? absolute : relative;
}

QString TableEditor::TableFolder() const {
    // The injected callback comes first, then the model's folder, then the working directory.
    if (m_tableFolder) return m_tableFolder();
    if (!m_model->Folder().empty()) return QString::fromStdString(m_model->Folder());
    return QDir::currentPath();
}

void TableEditor::ChooseWaveFile() {
    if (!CanChange()) return;
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || !brimsol::IsFileColumn(current.column())) return;
    const QString folder = TableFolder();
    // A set m_chooseWaveFile replaces the file dialog; an empty path means nothing was chosen.
    const QString path = m_chooseWaveFile ? m_chooseWaveFile(folder)
                                          : QFileDialog::getOpenFileName(
                                                m_grid, tr("Choose Wave File"), folder,
                                                tr("Wave files (*.wav *.WAV);;All files (*)"));
    if (path.isEmpty()) return;
    const std::string name = WaveFileName(path).toStdString();
    // The name goes in through PasteBlock, so it is one undo step and is checked against the
    // cell's rule.
    PasteBlock(current.row(), current.column(), {{name}}, tr("Choose Wave File"), tr("Set"));
}

// Non-wave URLs are skipped; several wave files fill the file column down from the target row,
// adding rows as needed.
bool TableEditor::DropWaveFiles(const QModelIndex& target, const QList<QUrl>& urls) {
    if (!target.isValid() || !brimsol::IsFileColumn(target.column()) || m_model->IsLocked())
        return false;
    brimsol::CellBlock block;
    for (const QUrl& url : urls) {
        if (IsWaveFileUrl(url)) block.push_back({WaveFileName(url.toLocalFile()).toStdString()});
    }
    if (block.empty()) return false;
    PasteBlock(target.row(), target.column(), std::move(block), tr("Drop Wave File"),
               tr("Dropped into"));
    return true;
}

bool TableEditor::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport's events are handled here; anything else goes to the base filter.
    if (watched != m_grid->viewport()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter: {
            // Taken when it brings a wave file; each move then says whether the cell under
            // the pointer is one that takes it.
            auto* drag = static_cast<QDragEnterEvent*>(event);
            const QList<QUrl> urls = drag->mimeData()->urls();
            if (std::any_of(urls.begin(), urls.end(), IsWaveFileUrl) && !m_model->IsLocked())
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true keeps the view's own drag handling from running, whether the drag was
            // accepted or not.
            return true;
        }
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const QModelIndex target = m_grid->indexAt(drag->position().toPoint());
            if (target.isValid() && brimsol::IsFileColumn(target.column()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            // A move only says whether a drop would land here; the lock is checked on entering and
            // again on the drop.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QModelIndex target = m_grid->indexAt(drop->position().toPoint());
            // DropWaveFiles checks the target and the lock again and reports whether anything was
            // pasted.
            if (DropWaveFiles(target, drop->mimeData()->urls()))
                drop->acceptProposedAction();
            else
                drop->ignore();
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}
