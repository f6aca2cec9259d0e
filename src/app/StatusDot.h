#pragma once

#include <QWidget>

#include "style/KOVATheme.h"

namespace kova {

// The service's state as an 8 × 8 circle: filled `accent` ("待受中") while the listener
// listens and phones can find it, a `text2` ring ("待受中（iPhone から見つかりません）") while it
// listens unadvertised, filled `text3` ("停止中") while it does not listen. Drawn in the
// colours of the moment, so it follows a change of appearance.
class StatusDot : public QWidget {
    Q_OBJECT

  public:
    enum class State { stopped, unfindable, findable };

    explicit StatusDot(QWidget* parent = nullptr);

    void setState(State state);
    State state() const { return m_state; }
    bool isRunning() const { return m_state != State::stopped; }
    bool isFilled() const { return m_state != State::unfindable; }
    KOVAColour colourRole() const;
    const QColor& colour() const { return KOVATheme::colour(colourRole()); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    State m_state = State::stopped;
};

}  // namespace kova
