#pragma once

#include <QMetaEnum>
#include <QString>

#include "platform/ServiceAdvertiser.h"

namespace kova {

// An advertiser whose state the test sets, as avahi-daemon would move it; it records what it
// was asked to advertise. The real one is tested against a real avahi-daemon.
class FakeServiceAdvertiser final : public ServiceAdvertiser {
  public:
    using ServiceAdvertiser::ServiceAdvertiser;

    void advertise(const QString& name, const QString& type, quint16 port) override {
        askedName = name;
        askedType = type;
        askedPort = port;
        ++advertiseCalls;
        set(State::registering, Reason::connecting);
    }

    State state() const override { return m_state; }
    QString advertisedName() const override { return m_name; }
    QString problem() const override { return m_problem; }
    Reason reason() const override { return m_reason; }

    // Moves to `state`, as the daemon's answer would, and tells the views.
    void set(State state, Reason reason = Reason::none, const QString& problem = {}) {
        m_state = state;
        m_reason = reason;
        m_problem = problem.isEmpty() && reason != Reason::none
                        ? QString::fromLatin1(
                              QMetaEnum::fromType<Reason>().valueToKey(static_cast<int>(reason)))
                        : problem;
        if (state == State::advertised && m_name.isEmpty()) {
            m_name = askedName;
        }
        Q_EMIT stateChanged();
    }
    void advertiseAs(const QString& name) {
        m_name = name;
        set(State::advertised);
    }

    QString askedName;
    QString askedType;
    quint16 askedPort = 0;
    int advertiseCalls = 0;

  private:
    State m_state = State::idle;
    Reason m_reason = Reason::none;
    QString m_name;
    QString m_problem;
};

}  // namespace kova
