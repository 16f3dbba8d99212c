// ToneTableModel: the Qt model over the Qt-free ToneTable. Table row 0 (the headers) is the
// view's horizontal header; view row r is table row r + 1. Cell texts are UTF-8.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <string>
#include <utility>

#include <functional>
#include <string>
#include <vector>

#include "table/ToneTable.h"

/// One cell's text, addressed by view row and column.
struct CellTextAt {
    int row = 0;
    int column = 0;
    std::string text;
};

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
    /// is locked. With an edit recorder set, an accepted change goes to the recorder, which
    /// stores it (through SetCellTexts), instead of being stored.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// The check of a changed text in `column`, the same one that setData applies; false
    /// while the model is locked.
    bool AcceptsCell(int column, const std::string& text) const;

    /// Receives every accepted edit of setData: the view row, the column, the old and the
    /// new text. An empty function stores edits at once.
    using EditRecorder = std::function<void(int row, int column, const std::string& oldText,
                                            const std::string& newText)>;
    void SetEditRecorder(EditRecorder recorder) { m_recorder = std::move(recorder); }

    /// The text of a cell at view row `row`; empty outside the table.
    const std::string& Text(int row, int column) const;
    /// Stores the texts without a check (they were checked, or are texts the table held) and
    /// tells the views once, over the rectangle that holds them all. Cells outside the table
    /// are skipped.
    void SetCellTexts(const std::vector<CellTextAt>& cells);

    /// Inserts one row before view row `row` (0 to rowCount()) for each entry of `rows`,
    /// holding its texts.
    void InsertViewRows(int row, const std::vector<std::vector<std::string>>& rows);
    /// Removes `count` view rows from `row` and returns their texts (54 a row); nothing when
    /// the range is not inside the table.
    std::vector<std::vector<std::string>> RemoveViewRows(int row, int count);
    /// The texts of a new row: "blank" as its wave file name, every other cell empty.
    static std::vector<std::string> BlankRow();

    /// Moves view rows `first` to `first + count - 1` by `offset` rows (up when negative);
    /// false, changing nothing, when the block would leave the table.
    bool MoveViewRows(int first, int count, int offset);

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
    /// A changed text passed the check of setData and was stored there (no recorder set).
    void CellEdited(int tableRow, int column);
    /// A changed text did not pass the check of its column and was not stored.
    void EditRejected(int tableRow, int column);
    /// The cells or rows of the table were changed by an edit: setData, SetCellTexts or a row
    /// operation (growth and SetTable are no edits).
    void TableEdited();

private:
    /// Carries the marks of missing files along with their rows: `newRow` gives a mark's new
    /// table row, 0 for a row that is gone.
    void MoveMissingMarks(const std::function<int(int)>& newRow);

    brimsol::ToneTable m_table;
    bool m_locked = false;
    std::string m_folder;
    // Table row and column of each marked cell, with the reason shown.
    QHash<std::pair<int, int>, QString> m_missing;
    EditRecorder m_recorder;
};
