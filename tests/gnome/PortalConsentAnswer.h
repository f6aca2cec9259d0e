#pragma once

#include <chrono>

#include <QProcess>
#include <QString>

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
    // What it printed, its messages included.
    QString output() const { return QString::fromUtf8(m_output); }

  private:
    void read();

    Answer m_answer;
    QProcess m_process;
    QByteArray m_output;
};

}  // namespace kova
