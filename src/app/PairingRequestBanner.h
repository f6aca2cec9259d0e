#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace kova {

// A phone that typed the right code and waits for the user, at the top of the panel on `bgSub`:
// its name, "ペアリングを求めています。許可しますか？", and the answers "拒否" and "許可".
class PairingRequestBanner : public QWidget {
    Q_OBJECT

  public:
    explicit PairingRequestBanner(QWidget* parent = nullptr);

    // The name as the phone gave it; it is shown with its control characters replaced.
    void setPhoneName(const QString& name);
    // The name as shown.
    QString phoneName() const;

  Q_SIGNALS:
    void answered(bool allow);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showName();
    bool completesClick(QAbstractButton* button, QEvent* event);

    QString m_phoneName;
    QLabel* m_name = nullptr;
    QAbstractButton* m_refuse = nullptr;
    QAbstractButton* m_allow = nullptr;
    QAbstractButton* m_pressed = nullptr;  // the answer the left button went down on
};

}  // namespace kova
