// RemoveRowsCommand: one undo step that deletes any set of rows and puts them back, texts and
// places, on undo. A table is never left without a voice row: deleting every row leaves one
// "blank" row, so that the grid keeps a cell to select and to grow from.
#pragma once

#include <QUndoCommand>

#include <string>
#include <utility>
#include <vector>

class ToneTableModel;

class RemoveRowsCommand : public QUndoCommand {
public:
    /// `rows`: view rows, in any order, repeats allowed.
    RemoveRowsCommand(ToneTableModel* model, std::vector<int> rows, const QString& text,
                      QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

private:
    struct Run {
        int first = 0;
        int count = 0;
        std::vector<std::vector<std::string>> cells;
    };

    ToneTableModel* m_model;
    std::vector<Run> m_runs;  // ascending, not touching each other
    bool m_addedBlankRow = false;
};
