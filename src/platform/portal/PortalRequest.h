#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kova {

// One call of a desktop-portal method that answers through a Request object: the method
// returns the request's path at once, and the result comes later as the request's Response
// signal (0 success, 1 cancelled by the user, 2 ended otherwise). The signal is subscribed to
// before the call, on the path the portal will use for the handle token, so that a quick
// answer is not missed.
//
// Waits in an event loop of the calling thread (any thread, the input thread included), until
// the answer, `timeout`, or `interrupted` becomes true (checked every 100 ms).
class PortalRequest {
  public:
    struct Response {
        uint code = 2;
        QVariantMap results;
    };

    static constexpr uint success = 0;
    static constexpr uint cancelled = 1;

    // `arguments` are the method's; the last must be its options map, which gets
    // "handle_token". Nothing when the call failed or no answer came in time.
    static std::optional<Response> call(QDBusConnection bus, const QString& interface,
                                        const QString& method, QList<QVariant> arguments,
                                        std::chrono::milliseconds timeout,
                                        const std::atomic<bool>& interrupted);

    // A fresh token for handle_token and session_handle_token: letters, digits, underscores.
    static QString newToken();
    // Where the portal puts the object of a handle token for this connection.
    static QString requestPath(const QDBusConnection& bus, const QString& token);
};

}  // namespace kova
