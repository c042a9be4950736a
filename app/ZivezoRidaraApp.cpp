#include "app/ZivezoRidaraApp.h"

#include "app/ZivezoRidaraDlg.h"
#include "library/CardLayout.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <cstdio>
#include <unistd.h>

CZivezoRidaraApp::CZivezoRidaraApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName("trailview");
    setApplicationDisplayName("Trailview");
    setDesktopFileName("trailview");
}

void CZivezoRidaraApp::PrepareProcess()
{
    // The map's browser, started later, renders through a context shared
    // with this one.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The map's native window must not make every other control native.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

namespace
{
// Qt's own options are single-dash and most take a value ("-platform
// offscreen"); that value is not a path to open.
bool takesQtValue(const QString& previous)
{
    return previous.startsWith('-') && !previous.startsWith("--") && previous != "-h";
}
} // namespace

bool CZivezoRidaraApp::ParseArguments(const QStringList& arguments, Arguments& parsed,
                                      QString& error)
{
    // Everything else is left to Qt (-platform, -style, ...).
    parsed = Arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--card") {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                error = "trailview: --card needs a folder\n" + Usage();
                return false;
            }
            parsed.cardDir = arguments[++i];
        } else if (argument.startsWith("--card=")) {
            parsed.cardDir = argument.mid(7);
        } else if (argument == "--verbose") {
            parsed.verbose = true;
        } else if (argument == "--help" || argument == "-h") {
            parsed.help = true;
        } else if (argument == "--version") {
            parsed.version = true;
        } else if (!argument.startsWith('-') && !takesQtValue(arguments[i - 1])) {
            parsed.openPath = argument;
        }
    }
    return true;
}

QString CZivezoRidaraApp::Usage()
{
    return "usage: trailview [--card DIR] [--verbose] [FILE.AVI | CARD_DIR]\n"
           "  --card DIR  open the folder DIR as the card and list its DRIVING recordings\n"
           "  --verbose   print diagnostics on standard error (also TRAILVIEW_LOG=error|"
           "warning|info|debug)\n"
           "  --version   print the version\n"
           "  --help      print this text";
}

Language CZivezoRidaraApp::UserLanguage()
{
    return LanguageOfLocaleName(QLocale().name().toStdString());
}

int CZivezoRidaraApp::Run(const QString& cardDir, const QString& openPath)
{
    MainWindowOptions options;
    options.language = UserLanguage();
    options.watchCards = true;
    CZivezoRidaraDlg window(std::move(options));
    window.show();
    if (!cardDir.isEmpty()) {
        // As if the folder had been picked in the drive dialog.
        QString root = QDir(cardDir).absolutePath();
        if (!root.endsWith('/'))
            root += '/';
        window.OpenCard(QFile::decodeName(
            QByteArray::fromStdString(DriveEntryOfRoot(QFile::encodeName(root).toStdString()))));
    } else if (!openPath.isEmpty()) {
        window.OpenPath(QFile::encodeName(QDir(openPath).absolutePath()).toStdString());
    }
    return exec();
}
