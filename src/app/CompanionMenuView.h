#pragma once

#include <QKeySequence>
#include <QList>
#include <QWidget>

#include "app/TokenStorePlace.h"
#include "platform/PortalConsent.h"

class QLabel;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace kova {

class AccessibilityTrust;
class AutostartEntry;
class HubListener;
class KOVAPlainButton;
class KOVASwitch;
class PairingRequestBanner;
class ServiceAdvertiser;
class ServiceStatusSection;
class StatusDot;
class StatusRow;

// The companion's everyday surface, 300 px wide: whether the service listens (and on which
// port) and whether phones can find it, the pairing code to type on the phone with its
// regenerate button, the connected and paired phones, where the tokens are kept when it is not
// the Secret Service, the accessibility state, and the controls to edit the decks, launch at
// login, forget every pairing and quit (also Ctrl+Q). A phone waiting for consent shows at the
// top with "許可" and "拒否". Everything shown is a live view of the listener and the
// advertiser; the panel keeps only the login switch and why the last "forget all pairings"
// failed. Phones' names are shown with their control characters replaced. Tab goes through
// the buttons and the switch from top to bottom. Given a height limit (the free area of the
// screen it opens on), a panel that would be taller keeps to it: the request stays at the top
// and everything under it scrolls, the focused control always scrolled into view.
class CompanionMenuView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int panelWidth = 300;

    // `trust` none: never trusted. The login switch shows `autostart`'s state as it is now.
    // `advertiser` none: the service is not advertised.
    CompanionMenuView(HubListener& listener, AccessibilityTrust* trust, AutostartEntry& autostart,
                      ServiceAdvertiser* advertiser = nullptr, TokenStorePlace tokenStore = {},
                      QWidget* parent = nullptr);
    ~CompanionMenuView() override;

    // "123456" as "123 456"; a code of any other length unchanged.
    static QString formattedCode(const QString& code);
    // The keys that end the companion from the panel: the desktop's quit key (Ctrl+Q).
    static QList<QKeySequence> quitKeys();

    // The most the panel may be high, in pixels; 0: as high as its content.
    void setHeightLimit(int limit);
    int heightLimit() const { return m_heightLimit; }

  Q_SIGNALS:
    // The user asked for the editor window.
    void editorRequested();
    // The user asked to end the companion.
    void quitRequested();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QScrollArea* scrolledSections();
    QWidget* header();
    QWidget* pairingSection();
    QWidget* statusSection();
    QWidget* footerSection();
    static QVBoxLayout* sectionColumn(QWidget* section);
    static QLabel* note(const QString& text, QWidget* parent);

    void showService();
    void showCode();
    void showConnected();
    void showPaired();
    void showTrust();
    void showPendingPairing();
    void refreshTrust();
    void openAccessibilitySettings();
    void launchAtLoginToggled(bool on);
    void askToForget();
    void forgetAll();
    void showForgetProblem(const QString& problem);
    void fitHeight();
    int naturalHeight();
    void scrollToFocus(QWidget* focused);
    static QString portalConsentText(PortalConsent::State state);

    HubListener& m_listener;
    AccessibilityTrust* m_trust;
    AutostartEntry& m_autostart;
    ServiceAdvertiser* m_advertiser;
    TokenStorePlace m_tokenStore;
    int m_heightLimit = 0;
    QMetaObject::Connection m_focusFollower;  // the application's focus changes, to scroll to
    QScrollArea* m_scroll = nullptr;
    QWidget* m_sections = nullptr;  // inside m_scroll: everything under the request
    ServiceStatusSection* m_service = nullptr;
    PairingRequestBanner* m_pairingRequest = nullptr;
    QWidget* m_pairingRequestDivider = nullptr;
    StatusDot* m_dot = nullptr;
    QLabel* m_code = nullptr;
    StatusRow* m_connected = nullptr;
    StatusRow* m_paired = nullptr;
    QLabel* m_forgetProblem = nullptr;
    QLabel* m_trusted = nullptr;
    KOVAPlainButton* m_openSettings = nullptr;
    QLabel* m_trustNote = nullptr;  // what keys are posted with, or what is missing
    KOVASwitch* m_launchAtLogin = nullptr;
    QMessageBox* m_forgetDialog = nullptr;
};

}  // namespace kova
