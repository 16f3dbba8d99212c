#include "ToneTableModel.h"

#include <QBrush>
#include <QColor>

ToneTableModel::ToneTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int ToneTableModel::rowCount(const QModelIndex& parent) const {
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
            return m_missing.value(cell);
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
    if (text == m_table.CellText(row, column)) return true;
    if (!brimsol::ToneTable::IsCellAcceptable(column, text, m_folder)) {
        emit EditRejected(row, column);
        return false;
    }
    m_table.SetCellText(row, column, text);
    m_missing.remove({row, column});
    emit dataChanged(index, index);
    emit CellEdited(row, column);
    return true;
}

void ToneTableModel::OnCurrentRowChanged(int viewRow) {
    const int tableRow = viewRow + 1;
    const int count = m_table.RowCount();
    if (tableRow != count - 1) return;
    // The new table row `count` is view row `count - 1`.
    beginInsertRows({}, count - 1, count - 1);
    m_table.OnSelectionChanged(tableRow);
    endInsertRows();
}

void ToneTableModel::SetTable(const brimsol::ToneTable& table) {
    beginResetModel();
    m_table = table;
    m_missing.clear();
    endResetModel();
}

void ToneTableModel::MarkMissingFile(int tableRow, int column, const QString& reason) {
    if (tableRow < 1 || tableRow >= m_table.RowCount() || column < 0 ||
        column >= brimsol::kColumnCount)
        return;
    m_missing.insert({tableRow, column}, reason);
    const QModelIndex at = index(tableRow - 1, column);
    emit dataChanged(at, at, {Qt::BackgroundRole, Qt::ForegroundRole, Qt::ToolTipRole});
}

bool ToneTableModel::IsMarkedMissing(int tableRow, int column) const {
    return m_missing.contains({tableRow, column});
}
