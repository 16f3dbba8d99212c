#include "ToneTableModel.h"

ToneTableModel::ToneTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int ToneTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table.RowCount() - 1;
}

int ToneTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : brimsol::kColumnCount;
}

QVariant ToneTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return QString::fromStdString(m_table.CellText(index.row() + 1, index.column()));
}

QVariant ToneTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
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
    if (!brimsol::ToneTable::IsCellAcceptable(column, text)) return false;
    m_table.SetCellText(row, column, text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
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
    endResetModel();
}
