/*
 * Asks the document's and Make Wave File's questions with modal file dialogs and message boxes
 * over the window. Each answer is mapped to the string, enum or bool the callers expect. A
 * dismissed dialog gives an empty path, Cancel or false. All the texts share the "CBrimsolDlg"
 * translation context. Playback is handed to the preview player unchanged.
 */
#include "WindowQuestions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "PreviewController.h"

namespace {

// Every box uses this same title, and it is left untranslated.
QString Caption() {
    return QStringLiteral("Brimsol");
}

}  // namespace

WindowQuestions::WindowQuestions(QWidget* window, PreviewController* player)
        : m_window(window), m_player(player) {}

// getOpenFileName returns an empty string when the user cancels, and callers read that as no
// choice.
QString WindowQuestions::ChooseTableToOpen(const QString& folder) {
    return QFileDialog::getOpenFileName(
        m_window, QCoreApplication::translate("CBrimsolDlg", "Open Table"), folder,
        QCoreApplication::translate("CBrimsolDlg", "Tone tables (*.csv);;All files (*)"));
}

QString WindowQuestions::ChooseTableToSave(const QString& folder, const QString& proposedName) {
    QFileDialog dialog(m_window, QCoreApplication::translate("CBrimsolDlg", "Save Table"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gains ".csv", e.g. "tones" becomes "tones.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilter(QCoreApplication::translate("CBrimsolDlg", "Tone tables (*.csv)"));
    dialog.setDirectory(folder);
    dialog.selectFile(proposedName);
    // A rejected dialog, or one with no selection, returns an empty path, the same as a cancelled
    // open.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

SaveChoice WindowQuestions::AskSaveChanges(const QString& name) {
    QMessageBox box(
        QMessageBox::Warning, Caption(),
        QCoreApplication::translate("CBrimsolDlg", "Save the changes to \"%1\"?").arg(name),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window);
    box.setInformativeText(QCoreApplication::translate(
        "CBrimsolDlg", "Your changes are lost if you do not save them."));
    // Keys for each answer: Alt+S, Alt+D; Escape is Cancel.
    box.button(QMessageBox::Save)->setText(QCoreApplication::translate("CBrimsolDlg", "&Save"));
    box.button(QMessageBox::Discard)
        ->setText(QCoreApplication::translate("CBrimsolDlg", "&Discard"));
    // Enter saves; Escape or closing the box falls through to the default case below and gives
    // Cancel.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        default:
            return SaveChoice::Cancel;
    }
}

DiskChoice WindowQuestions::AskChangedOnDisk(const QString& path) {
    QMessageBox box(QMessageBox::Warning, Caption(),
                    QCoreApplication::translate(
                        "CBrimsolDlg",
                        "%1 has changed on disk since it was opened.\nOverwrite it with this "
                        "table, or reload it and lose the changes made here?")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Cancel, m_window);
    // Exec's result is not a standard button for added buttons, so the answer is read from
    // clickedButton. Cancel is the default, so Enter neither overwrites nor reloads.
    QPushButton* overwrite = box.addButton(QCoreApplication::translate("CBrimsolDlg", "&Overwrite"),
                                           QMessageBox::DestructiveRole);
    QPushButton* reload = box.addButton(QCoreApplication::translate("CBrimsolDlg", "&Reload"),
                                        QMessageBox::ResetRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == overwrite) return DiskChoice::Overwrite;
    if (box.clickedButton() == reload) return DiskChoice::Reload;
    // Escape and closing the box both land here, because Cancel is the escape button.
    return DiskChoice::Cancel;
}

bool WindowQuestions::AskReplaceLinkedFile(const QString& path) {
    QMessageBox box(QMessageBox::Question, Caption(),
                    QCoreApplication::translate(
                        "CBrimsolDlg",
                        "%1 has other hard links. Replacing it gives this name the new contents; "
                        "the other links keep the old ones.\nReplace it?")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Cancel, m_window);
    QPushButton* replace = box.addButton(QCoreApplication::translate("CBrimsolDlg", "Replace"),
                                         QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Only a click on Replace returns true; any other way of leaving the box gives false.
    return box.clickedButton() == replace;
}

void WindowQuestions::ShowWarning(const QString& text) {
    // A single OK box that blocks until it is dismissed.
    QMessageBox::warning(m_window, Caption(), text);
}

QString WindowQuestions::ChooseOutputPath(const QString& folder) {
    QFileDialog dialog(m_window, QCoreApplication::translate("CBrimsolDlg", "Make Wave File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    // The filter is the only dialog text not passed through translation.
    dialog.setNameFilter(QStringLiteral("*.wav"));
    dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

bool WindowQuestions::StartPlayback(const QString& path, QString& error) {
    // Returns the player's result; `error` is passed straight to the player for it to fill.
    return m_player->PlayFile(path, error);
}
