/*
 * Gives the table view spreadsheet keys. Keys reach it on two paths: on the grid, event() catches
 * Tab before Qt's focus handling and keyPressEvent takes Enter, both through MoveKey; inside an
 * open editor, the event filter that edit() installs passes keys to EditorKey. Both paths end in
 * StepTo, which makes the next cell current, and CommitAndStep commits and closes the editor
 * before it steps. m_tabRunStart carries the run of Tabs from one step to the next, and m_stepping
 * lets currentChanged tell this view's own moves from any other move, which ends the run.
 */
#include "ToneTableView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

#include "CellDelegate.h"
#include "table/ToneTable.h"

namespace {

// Added to the header's two-line height and to the measured width of each header word.
constexpr int kHeaderPadding = 8;  // pixels around the two header lines

bool IsEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool IsTab(const QKeyEvent* key) {
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

/// The modifiers of `key` apart from Shift and the keypad's mark.
Qt::KeyboardModifiers Others(const QKeyEvent* key) {
    // Masking Shift lets Shift+Enter pass the "no other modifiers" test, and masking the keypad
    // flag lets the keypad's Enter pass it; Ctrl or Alt still leaves a nonzero result.
    return key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
}

bool Backwards(const QKeyEvent* key) {
    // Shift+Tab can arrive as Key_Backtab, while Shift+Enter shows only as a modifier, so either
    // form counts as backwards.
    return key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
}

}  // namespace

ToneTableView::ToneTableView(QWidget* parent) : QTableView(parent) {
    // Tab is handled by event() and the editor filter below instead of by QTableView's own Tab
    // navigation.
    setTabKeyNavigation(false);
    // No SelectedClicked: its delayed editor raced the first keys typed after a click.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Parented to the view, which owns it; Cells() hands out this pointer.
    m_cells = new CellDelegate(this);
    setItemDelegate(m_cells);
}

void ToneTableView::SetUpColumns() {
    QHeaderView* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    header->setMinimumHeight(2 * header->fontMetrics().height() + kHeaderPadding);
    // A header wraps between its words, so its widest word must fit in any font.
    const QFontMetrics metrics = header->fontMetrics();
    // Example: a column whose ColumnWidth is 65 and whose widest word measures 60 pixels gets 60 +
    // 8 = 68; a width of 0 or less falls back to the header's default section size.
    for (int column = 0; column < brimsol::kColumnCount; ++column) {
        const int width = brimsol::ColumnWidth(column);
        int widestWord = 0;
        const QString text = QString::fromStdString(brimsol::ToneTable::HeaderText(column));
        for (const QString& word : text.split(' '))
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word) + kHeaderPadding);
        setColumnWidth(column,
                       std::max(width > 0 ? width : header->defaultSectionSize(), widestWord));
    }
}

bool ToneTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opened = QTableView::edit(index, trigger, event);
    // Only an editor that actually opened counts; comparing with m_editor keeps a second edit()
    // call on the same editor from installing the filter twice.
    if (opened && state() == QAbstractItemView::EditingState) {
        QWidget* editor = indexWidget(index);
        if (editor != nullptr && editor != m_editor) {
            m_editor = editor;
            // Typing a key starts an entry, where the arrows commit and move; F2 and a double
            // click edit in place.
            m_inPlace = trigger != QAbstractItemView::AnyKeyPressed;
            // Installed after the delegate's filter, so it sees the keys first.
            editor->installEventFilter(this);
        }
    }
    return opened;
}

bool ToneTableView::event(QEvent* event) {
    // Tab and Shift+Tab move between cells instead of moving the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // MoveKey refuses while an editor is open, so the event then goes on to QTableView as
        // usual.
        if (IsTab(key) && MoveKey(key)) return true;
    }
    return QTableView::event(event);
}

bool ToneTableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        // Only the editor this view installed itself on is handled; other watched objects go to
        // the base class.
        if (EditorKey(m_editor, static_cast<QKeyEvent*>(event))) return true;
    }
    return QTableView::eventFilter(watched, event);
}

bool ToneTableView::EditorKey(QWidget* editor, const QKeyEvent* key) {
    if (IsTab(key)) {
        if (key->modifiers() & Qt::ControlModifier) {
            LeaveGrid(editor, !Backwards(key));
        } else {
            CommitAndStep(editor, Backwards(key) ? Step::TabLeft : Step::TabRight);
        }
        return true;
    }
    // Shift+Enter passes this test and is sent up by Backwards.
    if (IsEnter(key) && Others(key) == 0) {
        CommitAndStep(editor, Backwards(key) ? Step::EnterUp : Step::EnterDown);
        return true;
    }
    // A key with Shift, Ctrl or Alt (for example Shift+Left to select text) is left to the editor.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    if (m_inPlace) {
        // In place, Up and Down go to the start and the end of the text, as in one line of
        // a text field, instead of leaving the cell.
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line == nullptr || (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down))
            return false;
        if (key->key() == Qt::Key_Up)
            line->home(false);
        else
            line->end(false);
        return true;
    }
    // In a typed entry the four arrows commit and step; any other key stays with the editor.
    switch (key->key()) {
        case Qt::Key_Up:
            CommitAndStep(editor, Step::Up);
            return true;
        case Qt::Key_Down:
            CommitAndStep(editor, Step::Down);
            return true;
        case Qt::Key_Left:
            CommitAndStep(editor, Step::Left);
            return true;
        case Qt::Key_Right:
            CommitAndStep(editor, Step::Right);
            return true;
        default:
            return false;
    }
}

bool ToneTableView::MoveKey(const QKeyEvent* key) {
    // While editing, Tab and Enter belong to the editor's filter, not to the grid.
    if (state() == QAbstractItemView::EditingState) return false;
    if (IsTab(key)) {
        if (key->modifiers() & Qt::ControlModifier)
            LeaveGrid(nullptr, !Backwards(key));
        else
            StepTo(Backwards(key) ? Step::TabLeft : Step::TabRight);
        return true;
    }
    if (IsEnter(key) && Others(key) == 0) {
        StepTo(Backwards(key) ? Step::EnterUp : Step::EnterDown);
        return true;
    }
    return false;
}

void ToneTableView::keyPressEvent(QKeyEvent* event) {
    if (MoveKey(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ToneTableView::CommitAndStep(QWidget* editor, Step step) {
    // The commit comes first so the text reaches the model before the editor is gone; closing with
    // NoHint falls to the default branch of closeEditor, so only the StepTo below moves.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    StepTo(step);
}

void ToneTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Cleared so that the next edit() installs the filter on the new editor.
    if (editor == m_editor) m_editor = nullptr;
    switch (hint) {
        case QAbstractItemDelegate::EditNextItem:
        case QAbstractItemDelegate::EditPreviousItem:
            // The editor is closed with NoHint so QTableView makes no move of its own; StepTo
            // moves instead and so keeps the run of Tabs.
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            StepTo(hint == QAbstractItemDelegate::EditNextItem ? Step::TabRight : Step::TabLeft);
            return;
        case QAbstractItemDelegate::SubmitModelCache:
            QTableView::closeEditor(editor, hint);
            // Treated as Enter: the entry is closed and the cell below becomes current.
            StepTo(Step::EnterDown);
            return;
        default:
            QTableView::closeEditor(editor, hint);
    }
}

void ToneTableView::LeaveGrid(QWidget* editor, bool forward) {
    if (editor != nullptr) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Leaving the grid ends the run of Tabs.
    m_tabRunStart = -1;
    focusNextPrevChild(forward);
}

void ToneTableView::StepTo(Step step) {
    const QModelIndex current = currentIndex();
    // With no current cell or no model there is nowhere to step from.
    if (!current.isValid() || model() == nullptr) return;
    const int lastColumn = model()->columnCount() - 1;
    int runStart = -1;
    QModelIndex next;
    switch (step) {
        case Step::TabRight:
            // A run begins at the column Tab leaves. Example: Tabs from column 5 to 6 and 7 keep
            // runStart at 5, and the next Enter goes one row down to column 5.
            runStart = m_tabRunStart >= 0 ? m_tabRunStart : current.column();
            // At the last column Tab stays in place, and the run is kept.
            next = model()->index(current.row(), std::min(current.column() + 1, lastColumn));
            break;
        case Step::TabLeft:
            // Shift+Tab keeps a run that is under way but never starts one.
            runStart = m_tabRunStart;
            next = model()->index(current.row(), std::max(current.column() - 1, 0));
            break;
        case Step::EnterDown:
        case Step::EnterUp:
            next = moveCursor(step == Step::EnterDown ? MoveDown : MoveUp, Qt::NoModifier);
            // After a run, Enter lands in the run's starting column of the row that moveCursor
            // chose.
            if (next.isValid() && m_tabRunStart >= 0)
                next = model()->index(next.row(), m_tabRunStart);
            break;
        case Step::Up:
            next = moveCursor(MoveUp, Qt::NoModifier);
            break;
        case Step::Down:
            next = moveCursor(MoveDown, Qt::NoModifier);
            break;
        case Step::Left:
            next = moveCursor(MoveLeft, Qt::NoModifier);
            break;
        case Step::Right:
            next = moveCursor(MoveRight, Qt::NoModifier);
            break;
    }
    if (next.isValid()) {
        // Marks the change as this view's own, so currentChanged does not end the run of Tabs.
        m_stepping = true;
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
        m_stepping = false;
    }
    // Set after the move: arrows and Enter leave -1 here, which ends the run, while a Tab keeps or
    // starts it.
    m_tabRunStart = runStart;
}

void ToneTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // A click or any other move ends the run of Tabs.
    if (!m_stepping) m_tabRunStart = -1;
    QTableView::currentChanged(current, previous);
}
