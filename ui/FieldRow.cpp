/*
 * Lays out the settings fields and the buttons in two groups inside one box layout, and
 * resizeEvent flips its direction between a single row and the buttons stacked under the fields.
 * Texts reads the fields in the file's form through FileFormOfTypedNumber, and Show writes a
 * document's settings back through ShownNumber, so reading after showing gives back the file's
 * texts. Typing or a click on the check box emits edited, while setText and setChecked from Show
 * do not.
 */
#include "FieldRow.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

#include "LocaleNumbers.h"

namespace {

// The fixed width keeps the field group's size hint the same whatever is typed, so typing never
// flips the layout.
constexpr int kFieldWidth = 76;  // pixels, the three edit boxes
constexpr int kFieldGap = 12;    // pixels between a field and the next label

}  // namespace

FieldRow::FieldRow(QWidget* parent) : QWidget(parent) {
    m_fieldGroup = new QWidget(this);
    m_buttonGroup = new QWidget(this);
    m_makeWaveFile = new QPushButton(tr("&Make Wave File"), m_buttonGroup);
    m_makeWaveFile->setObjectName("makeWaveFile");
    auto* durationLabel = new QLabel(tr("&Duration (in seconds): "), m_fieldGroup);
    m_durationEdit = new QLineEdit(m_fieldGroup);
    m_durationEdit->setObjectName("duration");
    m_durationEdit->setToolTip(tr("From 0.001 to 1000 seconds"));
    auto* harmonicLabel = new QLabel(tr("Main Freq starts at harmonic &N:"), m_fieldGroup);
    m_harmonicNEdit = new QLineEdit(m_fieldGroup);
    m_harmonicNEdit->setObjectName("harmonicN");
    m_harmonicNEdit->setToolTip(tr("A whole number from 1 to 100"));
    m_playCheck = new QCheckBox(tr("&Play Wave File"), m_fieldGroup);
    m_playCheck->setObjectName("playWaveFile");
    auto* volumeLabel = new QLabel(tr("&Volume Adjust: "), m_fieldGroup);
    m_volumeEdit = new QLineEdit(m_fieldGroup);
    m_volumeEdit->setObjectName("volumeAdjust");
    m_volumeEdit->setToolTip(tr("Any number; every voice's volume is multiplied by it"));
    m_openTable = new QPushButton(tr("&Open Table..."), m_buttonGroup);
    m_openTable->setObjectName("openTable");
    m_saveTable = new QPushButton(tr("&Save Table"), m_buttonGroup);
    m_saveTable->setObjectName("saveTable");

    durationLabel->setBuddy(m_durationEdit);
    harmonicLabel->setBuddy(m_harmonicNEdit);
    volumeLabel->setBuddy(m_volumeEdit);
    for (QLineEdit* edit : {m_durationEdit, m_harmonicNEdit, m_volumeEdit}) {
        edit->setFixedWidth(kFieldWidth);
        // editingFinished fires on Enter or when the focus leaves, after the text is complete.
        connect(edit, &QLineEdit::editingFinished, this, &FieldRow::editingFinished);
        // The settings are part of the table file: a typed change is an unsaved change.
        connect(edit, &QLineEdit::textEdited, this, &FieldRow::edited);
    }
    // clicked is emitted for user clicks, not for setChecked.
    connect(m_playCheck, &QCheckBox::clicked, this, &FieldRow::edited);
    // No button is a default button: Enter in a field does nothing.
    for (QPushButton* button : {m_makeWaveFile, m_openTable, m_saveTable}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* fields = new QHBoxLayout(m_fieldGroup);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(durationLabel);
    fields->addWidget(m_durationEdit);
    fields->addSpacing(kFieldGap);
    fields->addWidget(harmonicLabel);
    fields->addWidget(m_harmonicNEdit);
    fields->addSpacing(kFieldGap);
    fields->addWidget(volumeLabel);
    fields->addWidget(m_volumeEdit);
    fields->addSpacing(kFieldGap);
    fields->addWidget(m_playCheck);
    fields->addStretch(1);
    auto* buttons = new QHBoxLayout(m_buttonGroup);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_makeWaveFile);
    buttons->addStretch(1);
    buttons->addWidget(m_openTable);
    buttons->addWidget(m_saveTable);
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(m_fieldGroup);
    // Stretch 1 gives the button group the spare width, so its inner stretch pushes Open and Save
    // to the right edge.
    m_row->addWidget(m_buttonGroup, 1);
}

brimsol::TableSettings FieldRow::Texts() const {
    brimsol::TableSettings settings;
    // In the file's form: a refused text gives an empty value, which no check reads as a
    // number, so that it is never taken for another one.
    const auto fileForm = [](const QLineEdit* edit) {
        // Uses the user's default locale; a refused text becomes an empty string here.
        return FileFormOfTypedNumber(edit->text()).text.toStdString();
    };
    settings.duration = fileForm(m_durationEdit);
    settings.harmonicN = fileForm(m_harmonicNEdit);
    settings.volumeAdjust = fileForm(m_volumeEdit);
    settings.playWaveFile = m_playCheck->isChecked();
    return settings;
}

void FieldRow::Show(const brimsol::ToneDocument& document) {
    for (const brimsol::SettingField field : brimsol::kSettingFields)
        Field(field)->setText(ShownNumber(QString::fromStdString(document.SettingText(field))));
    m_playCheck->setChecked(document.PlayWaveFile());
}

QLineEdit* FieldRow::Field(brimsol::SettingField field) const {
    switch (field) {
        case brimsol::SettingField::Duration:
            return m_durationEdit;
        case brimsol::SettingField::HarmonicN:
            return m_harmonicNEdit;
        case brimsol::SettingField::VolumeAdjust:
            return m_volumeEdit;
        default:
            // The sound settings live in the table file only: no field shows them.
            return nullptr;
    }
}

QString FieldRow::LocaleProblem(brimsol::SettingField field) const {
    const QLineEdit* edit = Field(field);
    // A field with no edit box has no locale problem to report.
    return edit ? FileFormOfTypedNumber(edit->text()).problem : QString();
}

int FieldRow::StackedWidth() const {
    // When stacked, the row needs only the wider of the two groups.
    return std::max(m_fieldGroup->sizeHint().width(), m_buttonGroup->sizeHint().width());
}

void FieldRow::SetTabOrderAfter(QWidget* previous) {
    QWidget* order[] = {previous,    m_durationEdit, m_harmonicNEdit, m_volumeEdit,
                        m_playCheck, m_makeWaveFile, m_openTable,     m_saveTable};
    // Chains each widget to the next: previous, then the three fields, the check box and the three
    // buttons.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void FieldRow::resizeEvent(QResizeEvent* event) {
    // With a field group of 520, spacing 6 and a button group of 300, a width of 826 keeps one row
    // and 825 stacks.
    const int oneRow =
        m_fieldGroup->sizeHint().width() + m_row->spacing() + m_buttonGroup->sizeHint().width();
    m_row->setDirection(event->size().width() >= oneRow ? QBoxLayout::LeftToRight
                                                        : QBoxLayout::TopToBottom);
    // The direction is set before the base call, so the layout uses the new direction.
    QWidget::resizeEvent(event);
}
