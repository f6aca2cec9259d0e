#pragma once

#include <chrono>
#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace kova {

// The answer a portal Request object gave in its Response signal: 0 success, 1 cancelled by
// the user, 2 ended otherwise.
struct PortalResponse {
    uint code = 2;
    QVariantMap results;
};

// A test's caller of the desktop portal's org.freedesktop.portal.RemoteDesktop, step by step:
// each step is a method that returns a Request object's path at once, and its result comes
// later in that Request's Response signal. The portal keeps a session only while the
// connection that created it lives; this client closes its session when destroyed.
class RemoteDesktopPortalClient : public QObject {
    Q_OBJECT

  public:
    explicit RemoteDesktopPortalClient(const QDBusConnection& bus);
    ~RemoteDesktopPortalClient() override;

    // Each returns the Response, or nothing when the call failed or no Response came within
    // `timeout` (error() says which).
    std::optional<PortalResponse> createSession(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // types: 1 keyboard, 2 pointer, 4 touchscreen.
    std::optional<PortalResponse> selectDevices(
        uint types, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::optional<PortalResponse> start(
        std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // NotifyKeyboardKeysym on the started session.
    bool notifyKeysym(int keysym, bool pressed);

    const QString& sessionHandle() const { return m_session; }
    const QString& error() const { return m_error; }
    // The version property of org.freedesktop.portal.RemoteDesktop, 0 when unreadable.
    uint version() const;

  private Q_SLOTS:
    void onResponse(uint code, const QVariantMap& results);

  private:
    std::optional<PortalResponse> request(const QString& method, QVariantList arguments,
                                          QVariantMap options, std::chrono::milliseconds timeout);
    QString requestPath(const QString& token) const;
    bool subscribe(const QString& path);
    void unsubscribe(const QString& path);

    QDBusConnection m_bus;
    QString m_session;
    QString m_error;
    std::optional<PortalResponse> m_response;
};

}  // namespace kova
