/*
 * Converts number cells between the locale's shown form and the file's form: editors and painted
 * text get ShownNumber, and typed text goes back through FileFormOfTypedNumber. File-name columns
 * use the base delegate unchanged.
 */
#include "CellDelegate.h"

#include <QLineEdit>

#include "LocaleNumbers.h"
#include "table/WaveFileNames.h"

namespace {

bool IsNumberCell(const QModelIndex& index) {
    return index.isValid() && !brimsol::IsFileColumn(index.column());
}

}  // namespace

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line == nullptr || !IsNumberCell(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    line->setText(ShownNumber(index.data(Qt::EditRole).toString()));
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line == nullptr || !IsNumberCell(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString old = index.data(Qt::EditRole).toString();
    const QString typed = line->text();
    // Comparing against the shown form keeps an untouched cell's exact file text instead of
    // re-reading what the locale displayed.
    if (typed == ShownNumber(old)) {
        model->setData(index, old, Qt::EditRole);  // unchanged: taken without a check
        return;
    }
    const TypedNumber number = FileFormOfTypedNumber(typed);
    if (number.Refused()) {
        // The method is const, so the signal is emitted through a cast; nothing reaches the model
        // and the cell keeps its text.
        emit const_cast<CellDelegate*>(this)->numberRefused(index.row(), index.column(),
                                                            number.problem);
        return;
    }
    model->setData(index, number.text, Qt::EditRole);
}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the painted text changes; the model's data stays in file form.
    if (IsNumberCell(index)) option->text = ShownNumber(option->text);
}
