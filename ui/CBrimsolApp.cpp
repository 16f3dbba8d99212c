#include "CBrimsolApp.h"

#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <cstdio>
#include <string>

#include "BrimsolVersion.h"
#include "CBrimsolDlg.h"

// The translations are a resource of a static library: registering it here keeps the linker
// from dropping it. Q_INIT_RESOURCE declares a function of the global namespace, so it stands
// outside the anonymous one.
static void InitTranslationResources() {
    Q_INIT_RESOURCE(brimsol_translations);
}

namespace {

constexpr int kExitBadArguments = 2;

void SetApplicationNames() {
    // Settings (recent tables, window size, output device): ~/.config/Brimsol/Brimsol.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("Brimsol"));
    QCoreApplication::setApplicationName(QStringLiteral("Brimsol"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRIMSOL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brimsol.Brimsol"));
}

// The window in the user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): the program's
// own texts, built into the program, and Qt's for its dialogs and buttons, from the system's
// Qt translations. A language without a translation keeps the English texts.
void InstallTranslations(QApplication& app) {
    InitTranslationResources();
    const QLocale locale;
    auto* qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
    auto* own = new QTranslator(&app);
    if (own->load(locale, QStringLiteral("brimsol"), QStringLiteral("_"),
                  QStringLiteral(":/brimsol/translations")))
        QApplication::installTranslator(own);
}

// The options of the command line; the caller parses.
void DescribeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Design additive tones in a table and render them to wave files."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("TABLE"),
                                 QStringLiteral("A table file (CSV) to open."),
                                 QStringLiteral("[TABLE]"));
}

// Writes `text` to standard output: 0, or 1 when it cannot be written.
int PrintToStandardOutput(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                     stdout) == static_cast<std::size_t>(bytes.size());
    if (std::fflush(stdout) != 0 || !written) {
        std::perror("brimsol: cannot write to standard output");
        return 1;
    }
    return 0;
}

}  // namespace

std::optional<int> CBrimsolApp::AnswerInformationOptions(int argc, char** argv) {
    SetApplicationNames();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    DescribeOptions(parser);
    parser.parse(arguments);  // unknown options (Qt's own) are left for the application
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        QString help = parser.helpText();
        // Without an application object the parser cannot know the program's name.
        help.replace(QStringLiteral("<executable_name>"), QStringLiteral("brimsol"));
        return PrintToStandardOutput(help);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        return PrintToStandardOutput(QStringLiteral("brimsol (Brimsol) " BRIMSOL_VERSION "\n"));
    }
    return std::nullopt;
}

QIcon CBrimsolApp::Icon() {
    QIcon builtIn;
    for (int size : {16, 32, 48})
        builtIn.addFile(QStringLiteral(":/brimsol/brimsol-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("brimsol"), builtIn);
}

CBrimsolApp::CBrimsolApp(int& argc, char** argv) : m_app(argc, argv) {
    SetApplicationNames();
    InstallTranslations(m_app);
    QApplication::setWindowIcon(Icon());
}

int CBrimsolApp::Run() {
    QCommandLineParser parser;
    DescribeOptions(parser);
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "brimsol: %s\nTry 'brimsol --help' for more information.\n",
                     qPrintable(parser.errorText()));
        return kExitBadArguments;
    }
    CBrimsolDlg dialog;
    dialog.show();
    const QStringList tables = parser.positionalArguments();
    if (!tables.isEmpty()) dialog.OpenTableFile(tables.first());
    return QApplication::exec();
}
