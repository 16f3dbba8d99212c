// CellChangeSet: what one cell action (typing, paste, fill down, clear, a dropped file) does to
// the cells it reaches, gathered before anything changes: each text is offered to its cell, a
// text equal to the cell's is skipped, one that the column refuses is counted (the first is
// kept to be named), and the rest become one undo step.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "ToneTableModel.h"

class QUndoCommand;

class CellChangeSet {
public:
    explicit CellChangeSet(const ToneTableModel* model) : m_model(model) {}

    /// Offers `text` to the cell at view row `row` and `column`, whose text is now `old`.
    void Offer(int row, int column, const std::string& old, const std::string& text);
    /// The same for a cell of the table as it stands.
    void Offer(int row, int column, const std::string& text) {
        Offer(row, column, m_model->Text(row, column), text);
    }

    /// How many cells change.
    int Changed() const { return static_cast<int>(m_after.size()); }
    /// How many texts the columns refused; the first of them.
    int Refused() const { return m_refused; }
    const CellTextAt& FirstRefused() const { return m_firstRefused; }

    /// The undo step of the changes, named `name` (under `parent` when given); null when no
    /// cell changes. The set is empty afterwards.
    QUndoCommand* TakeCommand(ToneTableModel* model, const QString& name,
                              QUndoCommand* parent = nullptr);

private:
    const ToneTableModel* m_model;
    std::vector<CellTextAt> m_before;
    std::vector<CellTextAt> m_after;
    int m_refused = 0;
    CellTextAt m_firstRefused;
};
