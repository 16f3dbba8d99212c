// ToneTableModel: the Qt model over the Qt-free ToneTable. Table row 0 (the headers) is the
// view's horizontal header; view row r is table row r + 1. Cell texts are UTF-8.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <string>
#include <utility>

#include "table/ToneTable.h"

class ToneTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ToneTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// A finished edit. An unchanged text is taken without a check; a changed one must pass
    /// ToneTable::IsCellAcceptable (file names resolved against Folder()), else it is refused
    /// (false), the old text stays and EditRejected is emitted. Refused too while the model
    /// is locked.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// Growth: when view row `viewRow` is the last row, one row is appended.
    void OnCurrentRowChanged(int viewRow);

    const brimsol::ToneTable& Table() const { return m_table; }
    /// Replaces the whole table; the marks of missing files go with it.
    void SetTable(const brimsol::ToneTable& table);

    /// The folder that relative wave file names resolve against (empty: the current folder).
    void SetFolder(const std::string& folder) { m_folder = folder; }
    const std::string& Folder() const { return m_folder; }

    /// Marks a cell whose file is missing: it is shown on a warning background, with `reason`
    /// as its tooltip, until its text changes.
    void MarkMissingFile(int tableRow, int column, const QString& reason);
    bool IsMarkedMissing(int tableRow, int column) const;

    /// While locked no edit is taken (a Make Wave File run reads a copy of the table).
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }

signals:
    /// A changed text passed the check and was stored.
    void CellEdited(int tableRow, int column);
    /// A changed text did not pass the check of its column and was not stored.
    void EditRejected(int tableRow, int column);

private:
    brimsol::ToneTable m_table;
    bool m_locked = false;
    std::string m_folder;
    // Table row and column of each marked cell, with the reason shown.
    QHash<std::pair<int, int>, QString> m_missing;
};
