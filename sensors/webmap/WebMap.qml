// The map page's browser: the whole root item is the web view. run() hands
// a script's value back through scriptDone, matched by id; pageMessage
// carries what the page writes to its console.
import QtQuick
import QtWebEngine

WebEngineView {
    id: view
    signal scriptDone(int id, var result)
    signal pageMessage(string message)

    settings.localContentCanAccessRemoteUrls: true

    // The page talks back through its console: a click on the route, or
    // that it is ready for one.
    onJavaScriptConsoleMessage: function (level, message, lineNumber, sourceID) {
        view.pageMessage(message);
    }

    function run(id, script) {
        view.runJavaScript(script, function (result) {
            view.scriptDone(id, result);
        });
    }
}
