/*
 * Collects one action's cell changes as paired before and after texts; TakeCommand turns them into
 * one CellTextsCommand and empties the lists.
 */
#include "CellChangeSet.h"

#include "CellTextsCommand.h"

void CellChangeSet::Offer(int row, int column, const std::string& old, const std::string& text) {
    if (text == old) return;
    if (!m_model->AcceptsCell(column, text)) {
        // The post-increment means only the first refusal is stored.
        if (m_refused++ == 0) m_firstRefused = {row, column, text};
        return;
    }
    m_before.push_back({row, column, old});
    m_after.push_back({row, column, text});
}

QUndoCommand* CellChangeSet::TakeCommand(ToneTableModel* model, const QString& name,
                                         QUndoCommand* parent) {
    // Under a parent, a command is made even with no changes.
    if (m_after.empty() && parent == nullptr) return nullptr;
    auto* command =
        new CellTextsCommand(model, std::move(m_before), std::move(m_after), name, parent);
    m_before.clear();
    m_after.clear();
    return command;
}
