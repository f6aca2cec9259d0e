#include "platform/linux/X11AccessibilityTrust.h"

#include "platform/linux/X11Connection.h"

namespace kova {

X11AccessibilityTrust::X11AccessibilityTrust() = default;
X11AccessibilityTrust::~X11AccessibilityTrust() = default;

bool X11AccessibilityTrust::isTrusted() {
    if (m_connection && !m_connection->ping()) {
        m_connection.reset();
    }
    if (!m_connection) {
        m_connection = X11Connection::open();
    }
    if (!m_connection) {
        return false;
    }
    m_connection->drainEvents();  // keyboard-map changes pile up otherwise
    return m_connection->hasXTest();
}

}  // namespace kova
