#include "app/ServiceStatusSection.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include "app/StatusRow.h"
#include "hub/HubListener.h"
#include "model/UserText.h"
#include "style/KOVATheme.h"

namespace kova {

namespace {

constexpr QChar lineBreakOpportunity(0x200B);  // zero-width space

}  // namespace

ServiceStatusSection::ServiceStatusSection(HubListener& listener, ServiceAdvertiser* advertiser,
                                           TokenStorePlace tokenStore, QWidget* parent)
    : QWidget(parent),
      m_listener(listener),
      m_advertiser(advertiser),
      m_tokenStore(std::move(tokenStore)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_service = new StatusRow(userText("サービス"), this);
    m_service->setObjectName(QStringLiteral("serviceRow"));
    m_advertising = new StatusRow(userText("公開"), this);
    m_advertising->setObjectName(QStringLiteral("advertisingRow"));
    m_advertisingNote = note(this);
    m_advertisingNote->setObjectName(QStringLiteral("advertisingNote"));
    m_tokens = new StatusRow(userText("トークンの保存先"), this);
    m_tokens->setObjectName(QStringLiteral("tokenStoreRow"));
    m_tokensNote = note(this);
    m_tokensNote->setObjectName(QStringLiteral("tokenStoreNote"));
    column->addWidget(m_service);
    column->addWidget(m_advertising);
    column->addWidget(m_advertisingNote);
    column->addWidget(m_tokens);
    column->addWidget(m_tokensNote);

    connect(&m_listener, &HubListener::isRunningChanged, this, [this] {
        showListening();
        showAdvertising();
        Q_EMIT changed();
    });
    if (m_advertiser != nullptr) {
        connect(m_advertiser, &ServiceAdvertiser::stateChanged, this, [this] {
            showAdvertising();
            Q_EMIT changed();
        });
    }
    showListening();
    showAdvertising();
    showTokenStore();
}

QLabel* ServiceStatusSection::note(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(KOVATheme::font(11));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    KOVATheme::useTextColour(label, KOVAColour::text3);
    label->hide();
    return label;
}

StatusDot::State ServiceStatusSection::dotState() const {
    if (!m_listener.isRunning()) {
        return StatusDot::State::stopped;
    }
    const bool advertised =
        m_advertiser != nullptr && m_advertiser->state() == ServiceAdvertiser::State::advertised;
    return advertised ? StatusDot::State::findable : StatusDot::State::unfindable;
}

QString ServiceStatusSection::wrappablePath(const QString& path) {
    QString shown = path;
    const QString home = QDir::homePath();
    if (home != QStringLiteral("/") && (shown == home || shown.startsWith(home + u'/'))) {
        shown.replace(0, home.size(), QStringLiteral("~"));
    }
    return shown.replace(u'/', QStringLiteral("/") + lineBreakOpportunity);
}

void ServiceStatusSection::showListening() {
    m_service->setValue(m_listener.isRunning() ? userText("待受中 · ポート %1", m_listener.port())
                                               : userText("停止中"));
    m_service->setToolTip(m_listener.isRunning() ? QString() : m_listener.listenError());
}

void ServiceStatusSection::showAdvertising() {
    m_advertising->setValue(advertisingValue());
    showNote(m_advertisingNote, advertisingNote());
}

QString ServiceStatusSection::advertisingValue() const {
    if (m_advertiser == nullptr || !m_listener.isRunning()) {
        return userText("公開していません");
    }
    switch (m_advertiser->state()) {
        case ServiceAdvertiser::State::advertised:
            return userText("「%1」として公開中", m_advertiser->advertisedName());
        case ServiceAdvertiser::State::failed:
            return userText("公開できません");
        case ServiceAdvertiser::State::idle:
        case ServiceAdvertiser::State::registering:
            break;
    }
    return userText("まだ公開されていません");
}

QString ServiceStatusSection::advertisingNote() const {
    if (!m_listener.isRunning()) {
        return {};
    }
    if (m_advertiser == nullptr) {
        return userText("iPhone からはこのコンピュータが見つかりません。");
    }
    if (m_advertiser->state() == ServiceAdvertiser::State::advertised) {
        return {};
    }
    return reasonText(m_advertiser->reason(), m_advertiser->problem());
}

QString ServiceStatusSection::reasonText(ServiceAdvertiser::Reason reason,
                                         const QString& daemonWords) {
    using Reason = ServiceAdvertiser::Reason;
    switch (reason) {
        case Reason::none:
            return {};
        case Reason::connecting:
            return userText("avahi-daemon に接続しています。");
        case Reason::daemonNotRunning:
            return userText(
                "avahi-daemon が動いていません。動き出すと公開します。それまでは "
                "iPhone からこのコンピュータが見つかりません。");
        case Reason::noSystemBus:
            return userText(
                "システムのメッセージバス（D-Bus）がないため、avahi-daemon "
                "に接続できません。iPhone からこのコンピュータが見つかりません。");
        case Reason::registeringHostName:
            return userText("avahi-daemon がこのコンピュータのホスト名を登録しています。");
        case Reason::confirmingName:
            return userText("avahi-daemon がネットワークで名前を確かめています。");
        case Reason::daemonError:
            return userText(
                "avahi-daemon が公開できませんでした（%1）。iPhone からこのコンピュータが"
                "見つかりません。",
                daemonWords);
    }
    return {};
}

void ServiceStatusSection::showTokenStore() {
    m_tokens->setVisible(m_tokenStore.inFile());
    if (!m_tokenStore.inFile()) {
        showNote(m_tokensNote, {});
        return;
    }
    m_tokens->setValue(userText("ファイル（0600）"));
    const QString path = wrappablePath(m_tokenStore.filePath);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_tokenStore.timeout);
    showNote(
        m_tokensNote,
        m_tokenStore.why == TokenStorePlace::Why::noAnswer
            ? userText("Secret Service が %1 秒以内に応答しなかったため、ペアリングのトークンは"
                       "このユーザーだけが読めるファイルに保存しています：%2",
                       seconds.count(), path)
            : userText("Secret Service を使えなかったため、ペアリングのトークンはこのユーザー"
                       "だけが読めるファイルに保存しています：%1",
                       path));
    m_tokensNote->setToolTip(m_tokenStore.problem);
}

void ServiceStatusSection::showNote(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

}  // namespace kova
