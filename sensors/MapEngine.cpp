#include "sensors/MapEngine.h"

#include "media/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringList>

namespace
{

QStringList pluginCandidates()
{
    const QString app = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral("libtrailview_webmap.so");
    // Beside the program in the build tree; then the installed folder,
    // relative to the program (a package unpacked anywhere) and absolute.
    return {QDir(app).filePath(name),
            QDir(app).filePath(QStringLiteral(TRAILVIEW_WEBMAP_RELATIVE_DIR "/") + name),
            QDir(QStringLiteral(TRAILVIEW_WEBMAP_DIR)).filePath(name)};
}

CreateMapEngineFunction resolvePlugin(QString& error)
{
    static CreateMapEngineFunction create = nullptr;
    if (create)
        return create;
    QStringList reasons;
    for (const QString& path : pluginCandidates()) {
        if (!QFile::exists(path))
            continue;
        // Never unloaded: a browser engine cannot be taken out of a process.
        auto* library = new QLibrary(path);
        library->setLoadHints(QLibrary::PreventUnloadHint);
        create =
            reinterpret_cast<CreateMapEngineFunction>(library->resolve(kCreateMapEngineSymbol));
        if (create)
            return create;
        reasons << library->errorString();
        delete library;
    }
    error = reasons.isEmpty() ? QStringLiteral("the map plugin libtrailview_webmap.so is missing")
                              : reasons.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace

std::unique_ptr<MapEngine> LoadWebMapEngine(QWidget* parent, QString& error)
{
    const CreateMapEngineFunction create = resolvePlugin(error);
    std::unique_ptr<MapEngine> engine(create ? create(parent, &error) : nullptr);
    if (!engine)
        Log::warning("map: %s", qPrintable(error));
    return engine;
}
