#include "ZivezoRidaraApp.h"

#include "CardLayout.h"
#include "ZivezoRidaraDlg.h"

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
    cardDir.clear();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--card" && i + 1 < arguments.size()) {
            cardDir = arguments[++i];
        } else if (argument.startsWith("--card=")) {
            cardDir = argument.mid(7);
        } else if (argument == "--help" || argument == "-h") {
            error = "usage: trailview [--card DIR]";
            return false;
        } else {
            error = QString("trailview: unknown argument '%1'\nusage: trailview [--card DIR]")
                        .arg(argument);
            return false;
        }
    }
    return true;
}

int CZivezoRidaraApp::Run()
{
    QString cardDir;
    QString error;
    if (!ParseArguments(arguments(), cardDir, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 2;
    }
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
