#include "platform/kde/KWinActivationScript.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kova {

namespace {

// String() makes a string of whatever KWin gives: a byte array for resourceClass in some
// versions, undefined for a missing name.
constexpr auto scriptBody = R"js(
(function () {
    function report(window) {
        if (!window) {
            return;
        }
        callDBus(target[0], target[1], target[2], target[3],
                 String(window.desktopFileName || ""), String(window.resourceClass || ""));
    }
    if (workspace.windowActivated) {
        workspace.windowActivated.connect(report);
        report(workspace.activeWindow);
    } else {
        workspace.clientActivated.connect(report);
        report(workspace.activeClient);
    }
})();
)js";

}  // namespace

QString kwinActivationScript(const KWinActivationCallback& callback) {
    // A JSON array is a JavaScript literal too: the names reach the script quoted as they are.
    const QJsonArray target{callback.service, callback.path, callback.interface, callback.method};
    return QStringLiteral("var target = %1;\n")
               .arg(QString::fromUtf8(QJsonDocument(target).toJson(QJsonDocument::Compact))) +
           QString::fromUtf8(scriptBody);
}

}  // namespace kova
