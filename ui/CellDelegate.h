// CellDelegate: the grid's cells as the user reads and types them. Number cells show the
// locale's decimal mark and take a typed comma or point (LocaleNumbers); the model always
// receives and keeps the file's form, so its check and the clipboard see points only.
#pragma once

#include <QStyledItemDelegate>

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    /// Offers the editor's text in the file's form; a text the locale cannot read as one
    /// number is not offered (the cell keeps its text) and numberRefused says why.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

signals:
    /// A typed text was not offered to the cell at view row `row`, for `reason`.
    void numberRefused(int row, int column, const QString& reason);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
