#pragma once

#include "res/Language.h"

#include <QApplication>
#include <QString>

// The viewer's application object: brings up the main window, runs it until
// it is closed, and ends the process.
class CZivezoRidaraApp : public QApplication
{
    Q_OBJECT
public:
    CZivezoRidaraApp(int& argc, char** argv);

    // Shows the main window, on cardDir as the chosen card when it is given,
    // or on openPath (a recording or a card folder), and runs it. Returns the
    // process's exit status.
    int Run(const QString& cardDir = {}, const QString& openPath = {});

    // The language of the viewer's texts, from the user's locale. Run reads
    // it once and hands it to the main window, which hands it on.
    static Language UserLanguage();

    // Settings that must be made before the application object exists: the
    // web map's engine shares GL contexts, and under root (where its sandbox
    // cannot start) runs without the sandbox.
    static void PrepareProcess();

    // What the viewer's own options ask for.
    struct Arguments {
        QString cardDir;      // --card DIR; empty without
        QString openPath;     // a recording or a card folder named alone
        bool verbose = false; // --verbose: diagnostics on standard error
        bool help = false;    // --help: print Usage() and stop
        bool version = false; // --version: print the version and stop
    };
    // False with a message in error for a command line it does not
    // understand. Needs no application object, so it runs before any display
    // is opened.
    static bool ParseArguments(const QStringList& arguments, Arguments& parsed, QString& error);
    static QString Usage();
};
