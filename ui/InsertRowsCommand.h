// InsertRowsCommand: one undo step that inserts rows with given texts (new "blank" rows, a
// duplicate, the rows a paste grows the table by) and removes them again on undo.
#pragma once

#include <QUndoCommand>

#include <string>
#include <vector>

class ToneTableModel;

class InsertRowsCommand : public QUndoCommand {
public:
    /// Inserts `rows` before view row `row`.
    InsertRowsCommand(ToneTableModel* model, int row, std::vector<std::vector<std::string>> rows,
                      const QString& text, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

private:
    ToneTableModel* m_model;
    int m_row;
    std::vector<std::vector<std::string>> m_rows;
};
