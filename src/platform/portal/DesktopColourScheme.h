#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

namespace kova {

// The desktop's colour-scheme preference, as the desktop portal's Settings interface tells it
// (`org.freedesktop.appearance` `color-scheme`).
enum class ColourScheme : uint { noPreference = 0, preferDark = 1, preferLight = 2 };

// Reads the preference from the portal on a session bus and follows its SettingChanged
// signal. Nothing waits: the first answer arrives as changed() (within a second at most;
// without a portal the preference stays noPreference). ReadOne is asked first, Read for
// portals older than version 2. Main thread.
class DesktopColourScheme : public QObject {
    Q_OBJECT

  public:
    explicit DesktopColourScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    ColourScheme scheme() const { return m_scheme; }
    // True once the portal answered the first question, or could not.
    bool settled() const { return m_settled; }

    // The preference a `color-scheme` value stands for; unknown values are no preference.
    static ColourScheme fromValue(const QVariant& value);

    static constexpr auto portalService = "org.freedesktop.portal.Desktop";
    static constexpr auto portalPath = "/org/freedesktop/portal/desktop";
    static constexpr auto settingsInterface = "org.freedesktop.portal.Settings";
    static constexpr auto appearanceNamespace = "org.freedesktop.appearance";
    static constexpr auto colourSchemeKey = "color-scheme";
    // How long the first question may take before the portal counts as absent.
    static constexpr int answerTimeoutMs = 1000;

  Q_SIGNALS:
    // The preference changed, or the first answer came (also when it is noPreference).
    void changed(kova::ColourScheme scheme);

  private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

  private:
    void ask(const QString& method);
    void answered(const QVariant& value);

    QDBusConnection m_bus;
    ColourScheme m_scheme = ColourScheme::noPreference;
    bool m_settled = false;
};

}  // namespace kova
