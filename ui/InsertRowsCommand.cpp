/*
 * Undo removes as many view rows as redo inserted, starting at the same row; this relies on the
 * table being the same as it was after redo.
 */
#include "InsertRowsCommand.h"

#include "ToneTableModel.h"

InsertRowsCommand::InsertRowsCommand(ToneTableModel* model, int row,
                                     std::vector<std::vector<std::string>> rows,
                                     const QString& text, QUndoCommand* parent)
        : QUndoCommand(text, parent), m_model(model), m_row(row), m_rows(std::move(rows)) {}

void InsertRowsCommand::undo() {
    m_model->RemoveViewRows(m_row, static_cast<int>(m_rows.size()));
}

void InsertRowsCommand::redo() {
    m_model->InsertViewRows(m_row, m_rows);
}
