// CellTextsCommand: one undo step that changes the texts of any number of cells, from typing
// one cell to a paste of thousands. The texts are stored without a new check: the new ones
// were checked when the step was made, the old ones are what the table held.
#pragma once

#include <QUndoCommand>

#include <vector>

#include "ToneTableModel.h"

class CellTextsCommand : public QUndoCommand {
public:
    /// `before` and `after` name the same cells (view rows) in the same order.
    CellTextsCommand(ToneTableModel* model, std::vector<CellTextAt> before,
                     std::vector<CellTextAt> after, const QString& text,
                     QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

private:
    ToneTableModel* m_model;
    std::vector<CellTextAt> m_before;
    std::vector<CellTextAt> m_after;
};
