#pragma once

#include <QObject>
#include <QString>

namespace kova {

// Tells when an application became the frontmost one on the desktop. Lives on the main thread
// and signals there; it does not filter repeats (the listener does).
class FrontApplicationSource : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~FrontApplicationSource() override = default;

  Q_SIGNALS:
    // The frontmost application changed to the one with this bundle identifier (on Linux: its
    // desktop-file id without ".desktop"). An activated window that names no application
    // signals nothing.
    void activated(const QString& bundleId);
};

}  // namespace kova
