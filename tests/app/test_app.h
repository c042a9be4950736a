#pragma once

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

// One QApplication for a test executable, made on first use.
inline QApplication* ensureTestApp()
{
    static int argc = 1;
    static char name[] = "trailview-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// The per-test scratch folder (created).
inline std::string testTmpDir()
{
    const char* dir = std::getenv("TRAILVIEW_TEST_TMP");
    std::string path =
        dir ? dir : (std::filesystem::temp_directory_path() / "trailview-test").string();
    std::filesystem::create_directories(path);
    return path;
}
