#pragma once

#include <QObject>
#include <QString>

namespace kova {

// Answers GetFocused as the companion's GNOME Shell extension does, for a test connection
// that owns org.gnome.Shell on a bus of the test's own.
class FakeShellExtension : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.kovahub.FrontApplication")

  public:
    FakeShellExtension(QString appId, QString wmClass)
        : m_appId(std::move(appId)), m_wmClass(std::move(wmClass)) {}

  public Q_SLOTS:
    QString GetFocused(QString& wmClass) {
        wmClass = m_wmClass;
        return m_appId;
    }

  private:
    QString m_appId;
    QString m_wmClass;
};

}  // namespace kova
