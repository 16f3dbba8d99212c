// The program in the user's language: the application object installs the program's own
// translation and Qt's for the locale that LANG names, so that the window's menus, its
// messages and Qt's own buttons speak one language. Run once per translated language, with
// LANG set by CTest.
#include <QDialogButtonBox>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include "CBrimsolApp.h"
#include "TestableDlg.h"

namespace {

struct Expected {
    QStringList menus;  // the menu bar's titles, in order
    QString untitled;   // the start-up table's name in the title
    QString notOpened;  // the first line of the warning for a table that cannot be read
    QString cancel;     // Qt's own Cancel button (qtbase's translation)
};

Expected ExpectedFor(const QString& language) {
    if (language == QLatin1String("de"))
        return {{"&Datei", "&Bearbeiten", "&Hilfe"},
                "Unbenannt",
                "Die Tabelle wurde nicht geöffnet.",
                "Abbrechen"};
    if (language == QLatin1String("fr"))
        return {{"&Fichier", "É&dition", "&Aide"},
                "Sans titre",
                "La table n’a pas été ouverte.",
                "Annuler"};
    return {{"&File", "&Edit", "&Help"}, "Untitled", "The table was not opened.", "Cancel"};
}

}  // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowSpeaksTheLanguageOfTheLocale() {
        const QString language = QLocale().name().left(2);
        QVERIFY2(language == qEnvironmentVariable("BRIMSOL_TEST_LANGUAGE"),
                 qPrintable("the locale is " + QLocale().name()));
        const Expected expected = ExpectedFor(language);

        TestableDlg dialog;
        dialog.show();
        const QList<QMenuBar*> bars = dialog.findChildren<QMenuBar*>();
        QCOMPARE(bars.size(), 1);
        QStringList menus;
        for (const QAction* menu : bars.first()->actions()) menus << menu->text();
        for (const QString& title : expected.menus)
            QVERIFY2(menus.contains(title), qPrintable(menus.join(", ")));
        QVERIFY2(dialog.windowTitle().startsWith(expected.untitled),
                 qPrintable(dialog.windowTitle()));

        QVERIFY(!dialog.OpenTableFile(QStringLiteral("/nonexistent/brimsol-table.csv")));
        QCOMPARE(dialog.warnings.size(), 1);
        QCOMPARE(dialog.warnings.first().section('\n', 0, 0), expected.notOpened);
    }

    void qtsOwnDialogsSpeakTheLanguageOfTheLocale() {
        const Expected expected = ExpectedFor(QLocale().name().left(2));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), expected.cancel);
    }
};

int main(int argc, char** argv) {
    CBrimsolApp app(argc, argv);
    TranslationsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_translations.moc"
