// What the desktop makes of a table file: Qt's QMimeDatabase (KDE's file manager and every Qt
// file dialog) and GIO (GNOME's), each reading the project's MIME type from a private data
// folder beside the system's database, as a file manager does after the package installs it.
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "table/TableSettings.h"
#include "table/ToneTable.h"
#include "table/ToneTableCsv.h"

namespace {

constexpr char kTableType[] = "application/x-brimsol-table";

// A table as Save writes it: the settings records first, then the header row and the rows.
QByteArray SavedTable() {
    brimsol::TableSettings settings;
    settings.duration = "2.5";
    settings.harmonicN = "3";
    settings.volumeAdjust = "-0.5";
    settings.playWaveFile = true;
    return QByteArray::fromStdString(brimsol::FormatToneTableCsv(brimsol::ToneTable(), settings));
}

// A table without settings records, as brimsol-render --template and older tables begin.
QByteArray HeaderFirstTable() {
    return QByteArray::fromStdString(brimsol::FormatToneTableCsv(brimsol::ToneTable()));
}
const QByteArray kStatement = "Date,Amount,Payee\n2026-12-16,10.00,Grocer\n";

}  // namespace

class TableMimeTypeTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_data;
    QTemporaryDir m_files;
    QString m_gio;

    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_data.isValid() && m_files.isValid());
        QVERIFY(QDir(m_data.path()).mkpath(QStringLiteral("mime/packages")));
        QVERIFY(
            QFile::copy(QStringLiteral(BRIMSOL_MIME_XML),
                        m_data.filePath(QStringLiteral("mime/packages/org.brimsol.Brimsol.xml"))));
        // Read by QMimeDatabase on first use, and passed on to gio.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        if (qEnvironmentVariableIsEmpty("XDG_DATA_DIRS"))
            qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
        const QString update =
            QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (update.isEmpty()) QSKIP("update-mime-database (shared-mime-info) is not installed");
        QCOMPARE(QProcess::execute(update, {m_data.filePath(QStringLiteral("mime"))}), 0);
        m_gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    }

    void aFileIsRecognisedByItsNameAndItsFirstRecord_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("qtType");
        QTest::addColumn<QString>("gioType");
        const QString table = QString::fromLatin1(kTableType);
        const QByteArray settingsFirst = SavedTable();
        const QByteArray headerFirst = HeaderFirstTable();
        QVERIFY(settingsFirst.startsWith("Duration (in seconds),2.5\n"));
        QVERIFY(headerFirst.startsWith("Wave file name,"));
        const QString csv = QStringLiteral("text/csv");
        QTest::newRow("a saved table named NAME.brimsol.csv is a table")
            << "saved.brimsol.csv" << settingsFirst << table << table;
        QTest::newRow("a table with its header first named NAME.brimsol.csv is a table")
            << "header.brimsol.csv" << headerFirst << table << table;
        QTest::newRow("a saved table without an ending is a table by its settings record")
            << "saved" << settingsFirst << table << table;
        QTest::newRow("a table with its header first and no ending is a table by its first cell")
            << "header" << headerFirst << table << table;
        QTest::newRow("a table saved as any single setting first is a table")
            << "play" << QByteArray("Play Wave File,no\nWave file name\n") << table << table;
        QTest::newRow("a table after a byte order mark is a table")
            << "bom" << QByteArray("\xEF\xBB\xBFVolume Adjust;2\nWave file name\n") << table
            << table;
        // The name's *.csv (text/csv) outweighs the content in both databases: a table is
        // offered to Brimsol only under NAME.brimsol.csv or without an ending.
        QTest::newRow("a saved table named NAME.csv is text/csv by its name")
            << "saved.csv" << settingsFirst << csv << csv;
        QTest::newRow("a table with its header first named NAME.csv is text/csv by its name")
            << "header.csv" << headerFirst << csv << csv;
        QTest::newRow("a bank statement is not a table")
            << "statement.csv" << kStatement << csv << csv;
        QTest::newRow("a bank statement without an ending is not a table")
            << "statement" << kStatement << "text/plain"
            << "text/plain";
    }

    void aFileIsRecognisedByItsNameAndItsFirstRecord() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, qtType);
        QFETCH(QString, gioType);
        const QString path = WriteFile(name, bytes);
        QVERIFY(!path.isEmpty());

        QCOMPARE(QMimeDatabase().mimeTypeForFile(path).name(), qtType);

        if (m_gio.isEmpty()) QSKIP("gio (GLib) is not installed");
        QProcess gio;
        gio.start(m_gio, {QStringLiteral("info"), QStringLiteral("-a"),
                          QStringLiteral("standard::content-type"), path});
        QVERIFY(gio.waitForFinished(30000));
        QCOMPARE(gio.exitCode(), 0);
        const QString out = QString::fromUtf8(gio.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("standard::content-type: ") + gioType + '\n'),
                 qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TableMimeTypeTest)
#include "test_table_mime_type.moc"
