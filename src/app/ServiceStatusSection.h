#pragma once

#include <QPointer>
#include <QWidget>

#include "app/StatusDot.h"
#include "app/TokenStorePlace.h"
#include "platform/ServiceAdvertiser.h"

class QLabel;

namespace kova {

class HubListener;
class StatusRow;

// The panel's rows about the service itself, live: whether it listens and on which port,
// whether phones can find it on the network (advertised under its name, or not yet and why),
// and, only when it is not the Secret Service, where the pairing tokens are kept and why.
class ServiceStatusSection : public QWidget {
    Q_OBJECT

  public:
    // `advertiser` none: the service is not advertised at all.
    ServiceStatusSection(HubListener& listener, ServiceAdvertiser* advertiser,
                         TokenStorePlace tokenStore, QWidget* parent = nullptr);

    // What the panel's dot shows for the state of the moment.
    StatusDot::State dotState() const;

    // `path` for a narrow label: the home folder as "~", and a line may break after each "/".
    static QString wrappablePath(const QString& path);

  Q_SIGNALS:
    // A row or a note changed (and with it possibly the section's height and the dot).
    void changed();

  private:
    static QLabel* note(QWidget* parent);
    void showListening();
    void showAdvertising();
    void showTokenStore();
    QString advertisingValue() const;
    QString advertisingNote() const;
    static QString reasonText(ServiceAdvertiser::Reason reason, const QString& daemonWords);
    void showNote(QLabel* label, const QString& text);

    HubListener& m_listener;
    QPointer<ServiceAdvertiser> m_advertiser;
    TokenStorePlace m_tokenStore;
    StatusRow* m_service = nullptr;
    StatusRow* m_advertising = nullptr;
    QLabel* m_advertisingNote = nullptr;
    StatusRow* m_tokens = nullptr;
    QLabel* m_tokensNote = nullptr;
};

}  // namespace kova
