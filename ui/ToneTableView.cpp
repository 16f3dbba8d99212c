#include "ToneTableView.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

#include "table/ToneTable.h"

namespace {

constexpr int kHeaderPadding = 8;  // pixels around the two header lines

}  // namespace

ToneTableView::ToneTableView(QWidget* parent) : QTableView(parent) {
    setTabKeyNavigation(false);
    // No SelectedClicked: its delayed editor raced the first keys typed after a click.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
}

void ToneTableView::SetUpColumns() {
    QHeaderView* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    header->setMinimumHeight(2 * header->fontMetrics().height() + kHeaderPadding);
    // A header wraps between its words, so its widest word must fit in any font.
    const QFontMetrics metrics = header->fontMetrics();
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

void ToneTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    switch (hint) {
        case QAbstractItemDelegate::EditNextItem:
        case QAbstractItemDelegate::EditPreviousItem:
            // Tab in an editor: the text is already committed; the focus leaves the grid.
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
            return;
        case QAbstractItemDelegate::SubmitModelCache:
            // Enter in an editor: committed, then one row down.
            QTableView::closeEditor(editor, hint);
            MoveVertically(true);
            return;
        default:
            QTableView::closeEditor(editor, hint);
    }
}

void ToneTableView::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != QAbstractItemView::EditingState &&
        (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
        MoveVertically(!(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ToneTableView::MoveVertically(bool down) {
    const QModelIndex next = moveCursor(down ? MoveDown : MoveUp, Qt::NoModifier);
    if (next.isValid())
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
}
