#pragma once

#include <chrono>

#include <QList>
#include <QProcess>
#include <QString>

#include "wayland/WaylandRecording.h"

namespace kova {

// kova_portal_consent running beside a test under with-mutter.sh, to answer the consent
// dialog that the portal's RemoteDesktop Start shows next. While it runs, its own window has
// the keyboard focus; the test's windows get it back once it has finished.
class PortalConsentAnswer {
  public:
    enum class Answer { allow, refuse };

    explicit PortalConsentAnswer(Answer answer);
    ~PortalConsentAnswer();
    PortalConsentAnswer(const PortalConsentAnswer&) = delete;
    PortalConsentAnswer& operator=(const PortalConsentAnswer&) = delete;

    // Starts it and waits until it watches for the dialog: call it before Start.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until it has answered and the dialog has closed; true when it exited 0.
    bool finish(std::chrono::milliseconds timeout = std::chrono::seconds(40));
    // The keys a window recorded, less the refusal's own: its Escape closes the dialog on the
    // press, so the release may land on the window the focus returns to.
    static QList<RecordedWaylandKey> withoutTheRefusalsRelease(QList<RecordedWaylandKey> keys);
    // What it printed, its messages included.
    QString output() const { return QString::fromUtf8(m_output); }

  private:
    void read();

    Answer m_answer;
    QProcess m_process;
    QByteArray m_output;
};

}  // namespace kova
