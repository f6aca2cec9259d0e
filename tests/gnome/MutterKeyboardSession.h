#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

namespace kova {

// A session of mutter's own org.gnome.Mutter.RemoteDesktop (no consent dialog) that posts
// keysyms. Mutter gives the seat a virtual keyboard while a started session exists, and ends
// the session when the connection that created it goes away.
class MutterKeyboardSession {
  public:
    explicit MutterKeyboardSession(const QDBusConnection& bus);
    ~MutterKeyboardSession();
    MutterKeyboardSession(const MutterKeyboardSession&) = delete;
    MutterKeyboardSession& operator=(const MutterKeyboardSession&) = delete;

    // CreateSession, then Start; false with error() set when mutter refuses either.
    bool start();
    // Presses (or releases) the key of `keysym` on mutter's virtual keyboard.
    bool post(quint32 keysym, bool pressed);
    // Presses every keysym of `chord` in order ("Alt_L", "s"), then releases them in reverse.
    bool tap(const QStringList& chord);
    // Whether mutter still has the session (it closes it when the seat or mutter goes).
    bool isOpen() const;
    const QString& error() const { return m_error; }
    QString path() const { return m_path; }

  private:
    bool call(const QString& method, const QVariantList& arguments);

    QDBusConnection m_bus;
    QString m_path;
    QString m_error;
};

// The keysym of a name ("Tab", "space", "Alt_L", "a"), or 0 when xkbcommon knows none.
quint32 keysymNamed(const QString& name);

}  // namespace kova
