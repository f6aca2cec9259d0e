#include "platform/kde/KWinActivationReceiver.h"

#include <QDBusMessage>

namespace kova {

void KWinActivationReceiver::windowActivated(const QString& desktopFileName,
                                             const QString& resourceClass) {
    if (!calledFromDBus() || m_kwinOwner.isEmpty() || message().service() != m_kwinOwner) {
        return;
    }
    Q_EMIT reported(desktopFileName, resourceClass);
}

}  // namespace kova
