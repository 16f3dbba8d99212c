/*
 * Presents a ToneTable as a Qt table model in which view row r is table row r + 1, so table row 0
 * has no view row. A typed edit must pass its column's check; when a recorder is set, an accepted
 * edit is handed to it and nothing is changed here, while SetCellTexts writes a batch of texts
 * directly. Row insert, remove and move wrap the table's own row operations in Qt's begin/end
 * notifications and carry the missing-file marks, keyed by table row and column, along with their
 * rows. While the model is locked, no cell is editable and every check fails.
 */
#include "ToneTableModel.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

ToneTableModel::ToneTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int ToneTableModel::rowCount(const QModelIndex& parent) const {
    // One less than the table's rows, since table row 0 is not shown; a table of 5 rows gives view
    // rows 0 to 3, which are table rows 1 to 4.
    return parent.isValid() ? 0 : m_table.RowCount() - 1;
}

int ToneTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : brimsol::kColumnCount;
}

namespace {

// A light orange that dark text stays readable on, in light and dark themes alike.
const QColor kMissingFileBackground(255, 214, 153);

}  // namespace

QVariant ToneTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Kept in table rows so that it matches the keys of the missing-file marks.
    const std::pair<int, int> cell{index.row() + 1, index.column()};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdString(m_table.CellText(cell.first, cell.second));
        case Qt::BackgroundRole:
            if (m_missing.contains(cell)) return QBrush(kMissingFileBackground);
            return {};
        case Qt::ForegroundRole:
            if (m_missing.contains(cell)) return QBrush(Qt::black);
            return {};
        case Qt::ToolTipRole:
            // A missing file's reason, else what the column takes.
            if (m_missing.contains(cell)) return m_missing.value(cell);
            return QString::fromStdString(brimsol::ToneTable::CellRule(cell.second));
        default:
            return {};
    }
}

QVariant ToneTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        if (section < 0 || section >= brimsol::kColumnCount) return {};
        return QString::fromStdString(brimsol::ToneTable::CellRule(section));
    }
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= brimsol::kColumnCount) return {};
        return QString::fromStdString(brimsol::ToneTable::HeaderText(section));
    }
    return section + 1;  // the table's own row number
}

Qt::ItemFlags ToneTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_locked) f |= Qt::ItemIsEditable;
    return f;
}

bool ToneTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || m_locked) return false;
    const int row = index.row() + 1;
    const int column = index.column();
    const std::string text = value.toString().toStdString();
    const std::string& old = m_table.CellText(row, column);
    // An unchanged text counts as accepted, but the recorder is not called and no signal is
    // emitted.
    if (text == old) return true;
    // A refused text leaves the cell as it was; EditRejected carries the table row, not the view
    // row.
    if (!AcceptsCell(column, text)) {
        emit EditRejected(row, column);
        return false;
    }
    // With a recorder set, the recorder gets the view row together with the old and new texts, and
    // the table is left untouched here.
    if (m_recorder) {
        m_recorder(index.row(), column, old, text);
        return true;
    }
    // A new text drops the cell's missing-file mark, since that mark belonged to the old text.
    m_table.SetCellText(row, column, text);
    m_missing.remove({row, column});
    emit dataChanged(index, index);
    emit CellEdited(row, column);
    emit TableEdited();
    return true;
}

bool ToneTableModel::AcceptsCell(int column, const std::string& text) const {
    return !m_locked && brimsol::ToneTable::IsCellAcceptable(column, text, m_folder);
}

const std::string& ToneTableModel::Text(int row, int column) const {
    return m_table.CellText(row + 1, column);
}

void ToneTableModel::SetCellTexts(const std::vector<CellTextAt>& cells) {
    // The bounds start inverted so that the first cell applied sets them. Cells out of range are
    // skipped. When none is applied, bottom stays -1 and nothing is emitted. For example, cells at
    // (2,1) and (5,3) give one dataChanged from (2,1) to (5,3).
    int top = rowCount(), left = brimsol::kColumnCount, bottom = -1, right = -1;
    for (const CellTextAt& cell : cells) {
        if (cell.row < 0 || cell.row >= rowCount() || cell.column < 0 ||
            cell.column >= brimsol::kColumnCount)
            continue;
        m_table.SetCellText(cell.row + 1, cell.column, cell.text);
        m_missing.remove({cell.row + 1, cell.column});
        top = std::min(top, cell.row);
        bottom = std::max(bottom, cell.row);
        left = std::min(left, cell.column);
        right = std::max(right, cell.column);
    }
    if (bottom < 0) return;
    emit dataChanged(index(top, left), index(bottom, right));
    emit TableEdited();
}

void ToneTableModel::InsertViewRows(int row, const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty() || row < 0 || row > rowCount()) return;
    const int count = static_cast<int>(rows.size());
    beginInsertRows({}, row, row + count - 1);
    m_table.InsertRows(row + 1, count);
    for (int i = 0; i < count; ++i)
        m_table.SetRowCells(row + 1 + i, rows[static_cast<std::size_t>(i)]);
    // Marks at or below the insertion point shift down. Inserting 2 rows at view row 3 moves a
    // mark on table row 4 to 6, while a mark on table row 3 stays.
    MoveMissingMarks([&](int tableRow) { return tableRow > row ? tableRow + count : tableRow; });
    endInsertRows();
    emit TableEdited();
}

std::vector<std::vector<std::string>> ToneTableModel::RemoveViewRows(int row, int count) {
    if (count < 1 || row < 0 || row + count > rowCount()) return {};
    std::vector<std::vector<std::string>> removed;
    removed.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) removed.push_back(m_table.RowCells(row + 1 + i));
    beginRemoveRows({}, row, row + count - 1);
    m_table.RemoveRows(row + 1, count);
    // Marks on removed rows map to 0, and MoveMissingMarks drops them; later marks shift up. With
    // row 2 and count 3, table rows 3 to 5 go, and table row 7 becomes 4.
    MoveMissingMarks([&](int tableRow) {
        if (tableRow <= row) return tableRow;
        return tableRow <= row + count ? 0 : tableRow - count;
    });
    endRemoveRows();
    emit TableEdited();
    return removed;
}

bool ToneTableModel::MoveViewRows(int first, int count, int offset) {
    if (count < 1 || offset == 0 || first < 0 || first + count > rowCount()) return false;
    const int target = first + offset;  // where the block's first row ends up
    if (target < 0 || target + count > rowCount()) return false;
    // Qt names the row before which the block goes, counted before the move.
    const int destination = offset < 0 ? target : target + count;
    if (!beginMoveRows({}, first, first + count - 1, {}, destination)) return false;
    std::vector<std::vector<std::string>> block;
    for (int i = 0; i < count; ++i) block.push_back(m_table.RowCells(first + 1 + i));
    m_table.RemoveRows(first + 1, count);
    m_table.InsertRows(target + 1, count);
    for (int i = 0; i < count; ++i)
        m_table.SetRowCells(target + 1 + i, block[static_cast<std::size_t>(i)]);
    // The moved block shifts by offset, and the rows it passes over shift by count the other way;
    // all other rows keep their marks.
    MoveMissingMarks([&](int tableRow) {
        const int viewRow = tableRow - 1;
        if (viewRow >= first && viewRow < first + count) return tableRow + offset;
        if (offset < 0 && viewRow >= target && viewRow < first) return tableRow + count;
        if (offset > 0 && viewRow >= first + count && viewRow < target + count)
            return tableRow - count;
        return tableRow;
    });
    endMoveRows();
    emit TableEdited();
    return true;
}

void ToneTableModel::OnCurrentRowChanged(int viewRow) {
    const int tableRow = viewRow + 1;
    const int count = m_table.RowCount();
    // Only a move onto the last table row is wrapped as a one-row insert at the end, so the view
    // learns of the row the table's OnSelectionChanged adds.
    if (tableRow != count - 1) return;
    // The new table row `count` is view row `count - 1`.
    beginInsertRows({}, count - 1, count - 1);
    m_table.OnSelectionChanged(tableRow);
    endInsertRows();
}

void ToneTableModel::SetTable(const brimsol::ToneTable& table) {
    beginResetModel();
    // Marks belong to the old table, so they are cleared inside the same reset.
    m_table = table;
    m_missing.clear();
    endResetModel();
}

void ToneTableModel::MarkMissingFile(int tableRow, int column, const QString& reason) {
    // Table row 0 has no view row, so it is refused like any row out of range.
    if (tableRow < 1 || tableRow >= m_table.RowCount() || column < 0 ||
        column >= brimsol::kColumnCount)
        return;
    m_missing.insert({tableRow, column}, reason);
    const QModelIndex at = index(tableRow - 1, column);
    // Only the roles that a mark changes are announced.
    emit dataChanged(at, at, {Qt::BackgroundRole, Qt::ForegroundRole, Qt::ToolTipRole});
}

bool ToneTableModel::IsMarkedMissing(int tableRow, int column) const {
    return m_missing.contains({tableRow, column});
}

std::vector<std::string> ToneTableModel::BlankRow() {
    std::vector<std::string> row(brimsol::kColumnCount);
    // Every other column of the row is left empty.
    row[brimsol::kColWaveFile] = "blank";
    return row;
}

void ToneTableModel::MoveMissingMarks(const std::function<int(int)>& newRow) {
    QHash<std::pair<int, int>, QString> moved;
    for (auto mark = m_missing.cbegin(); mark != m_missing.cend(); ++mark) {
        // A row mapped to 0 or below loses its mark. Collecting the marks into a new hash keeps a
        // shifted mark from overwriting one that has not been moved yet.
        const int row = newRow(mark.key().first);
        if (row > 0) moved.insert({row, mark.key().second}, mark.value());
    }
    m_missing = std::move(moved);
}
