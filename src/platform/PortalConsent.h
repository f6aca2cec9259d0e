#pragma once

#include <atomic>

namespace kova {

// Where the user's answer to the portal's question stands, shared by the input thread (which
// asks) and the panel (which shows it and may ask again).
class PortalConsent {
  public:
    enum class State {
        notAsked,  // the portal asks at the first keyboard button
        allowed,   // for this run: the portal's session is started
        refused,   // by the user, or the portal could not start a session
    };

    State state() const { return m_state.load(); }
    void set(State state) { m_state.store(state); }

  private:
    std::atomic<State> m_state{State::notAsked};
};

}  // namespace kova
