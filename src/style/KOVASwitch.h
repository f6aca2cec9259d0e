#pragma once

#include <QAbstractButton>

namespace kova {

// An on/off switch in the smallest control size: a 26 × 15 track, `accent` when on and
// `text3` when off, with a round knob. Checkable; toggled() tells each change. Reached by
// Tab, it shows a ring in `accent`; Return, Enter and Space toggle it.
class KOVASwitch : public QAbstractButton {
    Q_OBJECT

  public:
    explicit KOVASwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {26, 15}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    static constexpr qreal focusGap = 2;
};

}  // namespace kova
