/*
 * The constructor groups the rows into runs of adjacent rows once. Redo removes each run and keeps
 * its cells; undo inserts the runs back in ascending order, which returns each row to its former
 * index.
 */
#include "RemoveRowsCommand.h"

#include <algorithm>

#include "ToneTableModel.h"

RemoveRowsCommand::RemoveRowsCommand(ToneTableModel* model, std::vector<int> rows,
                                     const QString& text, QUndoCommand* parent)
        : QUndoCommand(text, parent), m_model(model) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        // Example: rows {5, 2, 3, 3} sort and dedupe to {2, 3, 5}, giving the runs (2, count 2)
        // and (5, count 1).
        if (!m_runs.empty() && m_runs.back().first + m_runs.back().count == row)
            ++m_runs.back().count;
        else
            m_runs.push_back({row, 1, {}});
    }
}

void RemoveRowsCommand::redo() {
    // From the bottom up, so that each run's place is still where it was counted.
    for (auto run = m_runs.rbegin(); run != m_runs.rend(); ++run)
        run->cells = m_model->RemoveViewRows(run->first, run->count);
    m_addedBlankRow = m_model->rowCount() == 0;
    if (m_addedBlankRow) m_model->InsertViewRows(0, {ToneTableModel::BlankRow()});
}

void RemoveRowsCommand::undo() {
    // The blank row from redo goes first, so the runs go back into the table as it was right after
    // their removal.
    if (m_addedBlankRow) m_model->RemoveViewRows(0, 1);
    for (Run& run : m_runs) m_model->InsertViewRows(run.first, run.cells);
}
