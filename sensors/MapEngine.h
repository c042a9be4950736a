#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;

// The browser that shows the map page. The real one lives in a plugin
// (trailview_webmap) that the viewer loads the first time a map is shown,
// so a viewer that never shows the map never starts a browser engine.
class MapEngine
{
public:
    using ScriptDone = std::function<void(const QVariant& result)>;
    using PageMessage = std::function<void(const QString& message)>;

    virtual ~MapEngine() = default;
    // The widget that shows the page, a child of the parent given at
    // creation; the engine deletes it.
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    // Runs script in the page; done gets its value later, on this thread.
    virtual void runScript(const QString& script, ScriptDone done) = 0;
    // The page's way back: every line it writes to its console reaches
    // handler, on this thread. An engine without one drops them.
    virtual void setPageMessageHandler(PageMessage handler) { (void)handler; }
};

// Makes an engine whose widget is a child of parent; null with a reason in
// error when none can be made.
using MapEngineFactory = std::function<std::unique_ptr<MapEngine>(QWidget* parent, QString& error)>;

// The real engine, from the plugin beside the program or in the installed
// plugin folder. The plugin stays loaded once it was.
std::unique_ptr<MapEngine> LoadWebMapEngine(QWidget* parent, QString& error);

// The plugin's entry point.
extern "C" {
using CreateMapEngineFunction = MapEngine* (*)(QWidget* parent, QString* error);
}
inline constexpr char kCreateMapEngineSymbol[] = "trailview_create_map_engine";
