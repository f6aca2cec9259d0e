#pragma once

#include <QMainWindow>

namespace kova {

class HubListener;

// The editor window, "KOVA.HUB を編集", 780 × 520 at first and never below 700 × 460. It asks
// the phones for their settings once each time it opens. Until the deck editor is there its
// content is the notice that no phone is connected.
class EditorWindow : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr QSize defaultSize{780, 520};
    static constexpr QSize minimumContentSize{700, 460};

    explicit EditorWindow(HubListener& listener, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    HubListener& m_listener;
    bool m_askedForSettings = false;
};

}  // namespace kova
