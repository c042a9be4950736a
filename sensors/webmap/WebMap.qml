// The map page's browser: the whole root item is the web view. run() hands
// a script's value back through scriptDone, matched by id.
import QtQuick
import QtWebEngine

WebEngineView {
    id: view
    signal scriptDone(int id, var result)

    settings.localContentCanAccessRemoteUrls: true

    function run(id, script) {
        view.runJavaScript(script, function (result) {
            view.scriptDone(id, result);
        });
    }
}
