// ToneTableView: the grid of the main dialog, with the keys of a spreadsheet. Typing into a
// cell starts an entry: Enter commits and moves down (Shift+Enter up), Tab commits and moves
// right (Shift+Tab left), and the arrows commit and move. After a run of Tabs, Enter moves to
// the column where the run began, one row down, so a row of numbers is typed with Tab between
// them and Enter after the last. F2 or a double click edits the text in place, where the
// arrows move the text cursor. Escape drops the entry. Ctrl+Tab and Ctrl+Shift+Tab move the
// focus out of the grid to the window's other controls. A click on the current cell never
// opens an editor of its own, so no keystroke is lost to it.
#pragma once

#include <QPointer>
#include <QTableView>

class CellDelegate;

class ToneTableView : public QTableView {
    Q_OBJECT

public:
    explicit ToneTableView(QWidget* parent = nullptr);
    /// After the model is set: the columns' widths, and headers that wrap onto two lines
    /// ("harmonic 25" is wider than its 65-pixel column).
    void SetUpColumns();
    /// How the cells are shown and what typed text reaches the model.
    CellDelegate* Cells() const { return m_cells; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    enum class Step { TabRight, TabLeft, EnterDown, EnterUp, Up, Down, Left, Right };

    /// A key in the open editor: true when it ended the entry and moved.
    bool EditorKey(QWidget* editor, const QKeyEvent* key);
    /// Tab, Enter and their Shift and Ctrl forms on the grid: true when taken.
    bool MoveKey(const QKeyEvent* key);
    /// Commits the editor's text, closes it and makes the next cell current.
    void CommitAndStep(QWidget* editor, Step step);
    /// Makes the cell in the direction of `step` current; a move down into the last row grows
    /// the table as any move does.
    void StepTo(Step step);
    void LeaveGrid(QWidget* editor, bool forward);

    CellDelegate* m_cells = nullptr;
    QPointer<QWidget> m_editor;
    bool m_inPlace = false;   // F2 or a double click: the arrows belong to the text
    int m_tabRunStart = -1;   // the column where the current run of Tabs began, or -1
    bool m_stepping = false;  // a move of this view's keys, which keeps the run of Tabs
};
