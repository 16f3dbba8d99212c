// FieldRow: the fields below the table (duration, harmonic number N, volume adjustment, each
// with its label and Alt key, and the "Play Wave File" check box) and the buttons ("Make Wave
// File", "Open Table...", "Save Table"), side by side where they fit, else the buttons below
// the fields. The fields hold the table file's settings as text while they are edited.
#pragma once

#include <QWidget>

#include "document/ToneDocument.h"

class QBoxLayout;
class QCheckBox;
class QLineEdit;
class QPushButton;

class FieldRow : public QWidget {
    Q_OBJECT

public:
    explicit FieldRow(QWidget* parent = nullptr);

    /// The fields as the table file's settings, their numbers in the file's form (a point as
    /// the decimal mark, whatever the locale's); a field whose text the locale cannot read as
    /// one number gives an empty value (LocaleProblem says why).
    brimsol::TableSettings Texts() const;
    /// Why the text of `field` is not taken as a number in the user's locale, or empty.
    QString LocaleProblem(brimsol::SettingField field) const;
    /// The document's settings in the fields, its defaults where it has none.
    void Show(const brimsol::ToneDocument& document);
    /// The field that shows `field`; null for a sound setting, which only the table file holds.
    QLineEdit* Field(brimsol::SettingField field) const;
    QCheckBox* PlayCheck() const { return m_playCheck; }
    QPushButton* MakeWaveButton() const { return m_makeWaveFile; }
    QPushButton* OpenButton() const { return m_openTable; }
    QPushButton* SaveButton() const { return m_saveTable; }
    /// The narrowest width with the buttons below the fields.
    int StackedWidth() const;
    /// Tab order after `previous`: the fields left to right, then the buttons.
    void SetTabOrderAfter(QWidget* previous);

signals:
    /// The user typed into a field or clicked the check box.
    void edited();
    /// A field's edit ended (Enter or the focus left it).
    void editingFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_fieldGroup = nullptr;
    QWidget* m_buttonGroup = nullptr;
    QBoxLayout* m_row = nullptr;
    QLineEdit* m_durationEdit = nullptr;
    QLineEdit* m_harmonicNEdit = nullptr;
    QLineEdit* m_volumeEdit = nullptr;
    QCheckBox* m_playCheck = nullptr;
    QPushButton* m_makeWaveFile = nullptr;
    QPushButton* m_openTable = nullptr;
    QPushButton* m_saveTable = nullptr;
};
