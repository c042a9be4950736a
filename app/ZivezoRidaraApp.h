#pragma once

#include <QApplication>
#include <QString>

// The viewer's application object: brings up the main window, runs it until
// it is closed, and ends the process.
class CZivezoRidaraApp : public QApplication
{
    Q_OBJECT
public:
    CZivezoRidaraApp(int& argc, char** argv);

    // Parses the command line ("--card DIR"), shows the main window and runs
    // it. Returns the process's exit status.
    int Run();

    // Settings that must be made before the application object exists: the
    // web map's engine shares GL contexts, and under root (where its sandbox
    // cannot start) runs without the sandbox.
    static void PrepareProcess();

    // The card folder given with --card, empty without; false with a message
    // in error for a command line it does not understand.
    static bool ParseArguments(const QStringList& arguments, QString& cardDir, QString& error);
};
