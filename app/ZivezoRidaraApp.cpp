#include "app/ZivezoRidaraApp.h"

#include "app/ZivezoRidaraDlg.h"
#include "library/CardLayout.h"

#include <QDir>
#include <QFile>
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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool CZivezoRidaraApp::ParseArguments(const QStringList& arguments, QString& cardDir,
                                      QString& error)
{
    // Everything else is left to Qt (-platform, -style, ...).
    cardDir.clear();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--card") {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                error = "trailview: --card needs a folder\nusage: trailview [--card DIR]";
                return false;
            }
            cardDir = arguments[++i];
        } else if (argument.startsWith("--card=")) {
            cardDir = argument.mid(7);
        } else if (argument == "--help" || argument == "-h") {
            error = "usage: trailview [--card DIR]\n"
                    "  --card DIR  open the folder DIR as the card and list its DRIVING recordings";
            return false;
        }
    }
    return true;
}

int CZivezoRidaraApp::Run(const QString& cardDir)
{
    CZivezoRidaraDlg window;
    window.show();
    if (!cardDir.isEmpty()) {
        // As if the folder had been picked in the drive dialog.
        QString root = QDir(cardDir).absolutePath();
        if (!root.endsWith('/'))
            root += '/';
        window.OpenCard(QFile::decodeName(
            QByteArray::fromStdString(DriveEntryOfRoot(QFile::encodeName(root).toStdString()))));
    }
    return exec();
}
