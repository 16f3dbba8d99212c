/*
 * Undo step that holds one action's cell texts before and after, and writes either whole list back
 * through the model's SetCellTexts.
 */
#include "CellTextsCommand.h"

CellTextsCommand::CellTextsCommand(ToneTableModel* model, std::vector<CellTextAt> before,
                                   std::vector<CellTextAt> after, const QString& text,
                                   QUndoCommand* parent)
        : QUndoCommand(text, parent),
          m_model(model),
          m_before(std::move(before)),
          m_after(std::move(after)) {}

void CellTextsCommand::undo() {
    m_model->SetCellTexts(m_before);
}

void CellTextsCommand::redo() {
    m_model->SetCellTexts(m_after);
}
