#include "platform/StateHome.h"

#include <QDir>

namespace kova {

QString xdgStateHome() {
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.local/state");
}

}  // namespace kova
