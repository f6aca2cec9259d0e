#include "app/HeadlessConsole.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <QTextStream>

#include "hub/HubListener.h"
#include "hub/PairingCode.h"
#include "platform/ServiceAdvertiser.h"

namespace kova {

namespace {

QString japanese(const char* text) {
    return QString::fromUtf8(text);
}

QString listOrNone(const QStringList& names) {
    return names.isEmpty() ? japanese("なし") : names.join(QChar(0x3001));
}

QString pairedCount(const QStringList& names) {
    if (names.isEmpty()) {
        return japanese("なし");
    }
    return QString::number(names.size()) + japanese(" 台（") + names.join(QChar(0x3001)) +
           japanese("）");
}

bool isYes(const QString& answer) {
    const QString word = answer.trimmed().toLower();
    return word == u"y" || word == u"yes";
}

}  // namespace

HeadlessConsole::HeadlessConsole(Setup setup, QTextStream& out, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)), m_out(out) {
    HubListener* listener = m_setup.listener;
    for (auto signal : {&HubListener::pairingCodeChanged, &HubListener::connectedDeviceNamesChanged,
                        &HubListener::pairedDeviceNamesChanged, &HubListener::isRunningChanged}) {
        connect(listener, signal, this, &HeadlessConsole::scheduleStatus);
    }
    connect(listener, &HubListener::pendingPairingChanged, this,
            &HeadlessConsole::pendingPairingChanged);
    connect(listener, &HubListener::pairingRefusedWhileAnotherWaits, this,
            &HeadlessConsole::refusedWhileAnotherWaits);
    if (m_setup.advertiser != nullptr) {
        connect(m_setup.advertiser, &ServiceAdvertiser::stateChanged, this,
                &HeadlessConsole::scheduleStatus);
    }
    m_input = new QSocketNotifier(m_setup.inputDescriptor, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &HeadlessConsole::readInput);
    scheduleStatus();
}

void HeadlessConsole::readInput() {
    char chunk[4096];
    const ssize_t count = ::read(m_setup.inputDescriptor, chunk, sizeof chunk);
    if (count <= 0) {
        endOfInput();
        return;
    }
    m_pendingInput.append(chunk, count);
    qsizetype end = 0;
    while ((end = m_pendingInput.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pendingInput.left(end));
        m_pendingInput.remove(0, end + 1);
        handleLine(line);
    }
}

// At the end of terminal input (Ctrl-D) the user is done; a service's standard input is
// often /dev/null, whose end means nothing.
void HeadlessConsole::endOfInput() {
    m_input->setEnabled(false);
    if (m_setup.inputIsTerminal) {
        Q_EMIT quitRequested();
    }
}

void HeadlessConsole::handleLine(const QString& line) {
    if (m_pendingAnswer) {
        auto answer = std::exchange(m_pendingAnswer, nullptr);
        m_askingAboutPairing = false;
        answer(isYes(line));
        return;
    }
    const QString command = line.trimmed();
    if (command.isEmpty()) {
        return;
    }
    if (command == u"code") {
        m_setup.listener->regeneratePairingCode();
    } else if (command == u"forget") {
        ask(japanese("すべてのペアリングを解除しますか？") + QStringLiteral(" [y/N]"),
            [this](bool yes) {
                if (yes) {
                    m_setup.listener->forgetAllPairings();
                } else {
                    m_out << japanese("キャンセル") << Qt::endl;
                }
            });
    } else if (command == u"quit") {
        Q_EMIT quitRequested();
    } else {
        m_out << QStringLiteral("Unknown command \"%1\"; commands: code, forget, quit").arg(command)
              << Qt::endl;
    }
}

void HeadlessConsole::ask(const QString& question, std::function<void(bool)> answer) {
    m_pendingAnswer = std::move(answer);
    m_askingAboutPairing = false;
    m_out << question << Qt::endl;
}

// A phone typed the right code; the user decides. Without a terminal nobody can, so the
// request is refused at once (a machine with nobody at it pairs through --pairing-window).
void HeadlessConsole::pendingPairingChanged() {
    HubListener* listener = m_setup.listener;
    if (!listener->hasPendingPairing()) {
        if (m_askingAboutPairing) {
            m_pendingAnswer = nullptr;
            m_askingAboutPairing = false;
            m_out << QStringLiteral(
                         "The pairing request ended (no answer in time, or the phone left).")
                  << Qt::endl;
        }
        return;
    }
    const QString name = listener->pendingPairingName();
    if (!m_setup.inputIsTerminal) {
        m_out << QStringLiteral(
                     "Refused the pairing of \"%1\": no terminal to ask (see --pairing-window).")
                     .arg(name)
              << Qt::endl;
        QMetaObject::invokeMethod(
            listener, [listener] { listener->answerPendingPairing(false); }, Qt::QueuedConnection);
        return;
    }
    ask(japanese("「") + name + japanese("」がペアリングを求めています。許可しますか？ [y/N]"),
        [listener](bool yes) { listener->answerPendingPairing(yes); });
    m_askingAboutPairing = true;
}

void HeadlessConsole::refusedWhileAnotherWaits(const QString& name) {
    m_out << QStringLiteral(
                 "Refused the pairing of \"%1\": another phone's request is waiting for an answer.")
                 .arg(name)
          << Qt::endl;
}

// Several changes at once (a pairing changes the code and both lists) print one status.
void HeadlessConsole::scheduleStatus() {
    if (m_statusScheduled) {
        return;
    }
    m_statusScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_statusScheduled = false;
            printStatus();
        },
        Qt::QueuedConnection);
}

QString HeadlessConsole::serviceLine() const {
    const HubListener& listener = *m_setup.listener;
    if (listener.isRunning()) {
        return japanese("待受中") + QStringLiteral(" · TCP port %1").arg(listener.port());
    }
    QString line = japanese("停止中");
    if (!listener.listenError().isEmpty()) {
        line += QStringLiteral(" · cannot listen: ") + listener.listenError();
    }
    return line;
}

QString HeadlessConsole::advertisingLine() const {
    const ServiceAdvertiser* advertiser = m_setup.advertiser;
    if (advertiser == nullptr) {
        return QStringLiteral("Not advertised");
    }
    switch (advertiser->state()) {
        case ServiceAdvertiser::State::advertised:
            return QStringLiteral("Advertised as \"%1\" (%2)")
                .arg(advertiser->advertisedName(), QString::fromLatin1(HubListener::serviceType));
        case ServiceAdvertiser::State::registering:
            return QStringLiteral("Not advertised yet: ") + advertiser->problem();
        case ServiceAdvertiser::State::failed:
            return QStringLiteral("Not advertised: ") + advertiser->problem();
        case ServiceAdvertiser::State::idle:
            break;
    }
    return QStringLiteral("Not advertised");
}

void HeadlessConsole::printStatus() {
    const HubListener& listener = *m_setup.listener;
    m_out << QStringLiteral("──────────────────────────────") << Qt::endl
          << serviceLine() << Qt::endl
          << advertisingLine() << Qt::endl
          << QStringLiteral("Tokens kept in: ") << m_setup.tokenStore << Qt::endl
          << japanese("ペアリングコード: ") << formattedPairingCode(listener.pairingCode())
          << Qt::endl
          << japanese("接続中の iPhone: ") << listOrNone(listener.connectedDeviceNames())
          << Qt::endl
          << japanese("ペアリング済み: ") << pairedCount(listener.pairedDeviceNames()) << Qt::endl
          << QStringLiteral("Commands: code (new pairing code), forget (forget all pairings), quit")
          << Qt::endl;
}

}  // namespace kova
