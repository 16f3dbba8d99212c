// MoveRowsCommand: one undo step that moves a block of neighbouring rows up or down, and back
// on undo.
#pragma once

#include <QUndoCommand>

class ToneTableModel;

class MoveRowsCommand : public QUndoCommand {
public:
    /// Moves view rows `first` to `first + count - 1` by `offset` rows (negative: up). The
    /// caller makes sure the block stays inside the table.
    MoveRowsCommand(ToneTableModel* model, int first, int count, int offset, const QString& text,
                    QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

private:
    ToneTableModel* m_model;
    int m_first;
    int m_count;
    int m_offset;
};
