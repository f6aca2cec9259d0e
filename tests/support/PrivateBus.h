#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kova {

// A session bus of the test's own, with nothing on it (no desktop, no service started on
// demand), stopped when the object goes.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts dbus-daemon; false when it is not installed or does not answer.
    bool start();
    // A new connection to the bus, under `name` in this process.
    QDBusConnection connect(const QString& name);
    const QString& address() const { return m_address; }

  private:
    QTemporaryDir m_directory;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

}  // namespace kova
