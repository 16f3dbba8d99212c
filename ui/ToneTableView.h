// ToneTableView: the grid of the main dialog. Keys move as in a spreadsheet: arrows,
// Home/End and Enter move within the grid, Enter ending an edit moves down, and Tab and
// Shift+Tab (also from an open editor, whose text is kept) move the focus out of the grid
// to the window's other controls. A typed key always starts an edit with that key; a click
// on the current cell never opens an editor of its own, so no keystroke is lost to it.
#pragma once

#include <QTableView>

class ToneTableView : public QTableView {
    Q_OBJECT

public:
    explicit ToneTableView(QWidget* parent = nullptr);
    /// After the model is set: the columns' widths, and headers that wrap onto two lines
    /// ("harmonic 25" is wider than its 65-pixel column).
    void SetUpColumns();

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Makes the cell one row down (or up) current, growing the table as any move does.
    void MoveVertically(bool down);
};
