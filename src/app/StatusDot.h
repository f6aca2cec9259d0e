#pragma once

#include <QWidget>

#include "style/KOVATheme.h"

namespace kova {

// The service's state as a filled 8 × 8 circle: `accent` with the label "待受中" while the
// listener listens, `text3` with "停止中" otherwise.
class StatusDot : public QWidget {
    Q_OBJECT

  public:
    explicit StatusDot(QWidget* parent = nullptr);

    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    KOVAColour colourRole() const;
    const QColor& colour() const { return KOVATheme::colour(colourRole()); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool m_running = false;
};

}  // namespace kova
