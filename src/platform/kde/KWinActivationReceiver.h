#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

namespace kova {

// The object on the session bus that the KWin script calls. Only calls whose sender is the
// current owner of org.kde.KWin count: any program on the same bus could call it, and a
// report makes the phone switch decks.
class KWinActivationReceiver final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kovahub.KWinFrontApplication")

  public:
    static constexpr auto interfaceName = "org.kovahub.KWinFrontApplication";
    static constexpr auto methodName = "windowActivated";

    using QObject::QObject;

    // The unique name of KWin's connection; empty while KWin is not on the bus.
    void setKWinOwner(const QString& owner) { m_kwinOwner = owner; }

  public Q_SLOTS:
    // Called over D-Bus by the script, which takes no notice of the (empty) answer.
    Q_SCRIPTABLE void windowActivated(const QString& desktopFileName, const QString& resourceClass);

  Q_SIGNALS:
    void reported(const QString& desktopFileName, const QString& resourceClass);

  private:
    QString m_kwinOwner;
};

}  // namespace kova
