#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QSocketNotifier;
class QTextStream;

namespace kova {

class HubListener;
class ServiceAdvertiser;

// The companion in a terminal: prints the service state, how it is advertised, where the
// tokens are kept, the pairing code and the phones, again on every change; reads the
// commands code, forget and quit from standard input.
class HeadlessConsole : public QObject {
    Q_OBJECT

  public:
    struct Setup {
        HubListener* listener = nullptr;
        ServiceAdvertiser* advertiser = nullptr;  // none: not advertised
        QString tokenStore;                       // where the tokens are kept, for the user
        int inputDescriptor = 0;                  // standard input
        bool inputIsTerminal = false;
    };

    HeadlessConsole(Setup setup, QTextStream& out, QObject* parent = nullptr);

    // Handles one line typed by the user.
    void handleLine(const QString& line);

  Q_SIGNALS:
    // The user asked to end the program (quit, or the end of terminal input).
    void quitRequested();

  private:
    void readInput();
    void endOfInput();
    void scheduleStatus();
    void printStatus();
    void ask(const QString& question, std::function<void(bool)> answer);
    void pendingPairingChanged();
    void refusedWhileAnotherWaits(const QString& name);
    QString serviceLine() const;
    QString advertisingLine() const;

    Setup m_setup;
    QTextStream& m_out;
    QSocketNotifier* m_input = nullptr;
    QByteArray m_pendingInput;
    std::function<void(bool)> m_pendingAnswer;
    bool m_askingAboutPairing = false;
    bool m_statusScheduled = false;
};

}  // namespace kova
