/*
 * Wraps MoveViewRows as one undo step: redo moves the block by offset, and undo moves it back from
 * its new start, first + offset, by -offset.
 */
#include "MoveRowsCommand.h"

#include "ToneTableModel.h"

MoveRowsCommand::MoveRowsCommand(ToneTableModel* model, int first, int count, int offset,
                                 const QString& text, QUndoCommand* parent)
        : QUndoCommand(text, parent),
          m_model(model),
          m_first(first),
          m_count(count),
          m_offset(offset) {}

void MoveRowsCommand::undo() {
    m_model->MoveViewRows(m_first + m_offset, m_count, -m_offset);
}

void MoveRowsCommand::redo() {
    m_model->MoveViewRows(m_first, m_count, m_offset);
}
