#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "CompanionFinder.h"
#include "ExitCode.h"
#include "PhoneCommandLine.h"
#include "PhoneOutput.h"
#include "client/PhoneClient.h"
#include "client/PhoneConnection.h"
#include "client/PhoneIdentityStore.h"
#include "platform/ServiceBrowser.h"
#include "platform/linux/TerminationSignals.h"

namespace kova {

// The commands of kovahub-phone, each giving its exit code.
class PhoneCommands {
  public:
    // Gives nothing where no browser is available.
    using BrowserFactory = std::function<std::unique_ptr<ServiceBrowser>()>;

    PhoneCommands(const PhoneCommandLine& line, BrowserFactory makeBrowser,
                  const PhoneIdentityStore& store, PhoneOutput& output);

    // The command of the line, which names one of PhoneCommand::all().
    ExitCode run();

  private:
    // The command table names the handlers below.
    friend struct PhoneCommand;

    struct Endpoint {
        QString host;
        quint16 port = 0;
    };

    ExitCode discover();
    ExitCode pair();
    ExitCode ping();
    ExitCode press();
    ExitCode type();
    ExitCode apps();
    ExitCode icon();
    ExitCode ls();
    ExitCode get();
    ExitCode runScript();
    ExitCode schedule();
    ExitCode unschedule();
    ExitCode watch();
    ExitCode settings();  // send or serve
    ExitCode sendSettings();
    ExitCode serveSettings();

    // Loads the identity, connects, authenticates, then runs `work` on the session.
    ExitCode withSession(
        const std::function<ExitCode(PhoneClient&, const QString& host, quint16 port)>& work);
    // Sends one request whose reply is a "result" and reports it.
    ExitCode requestResult(const HubMessage& request);
    // Sends "setSchedule" with `button` and gives the "result", or nothing after reporting
    // why (a refusal included), with `failure` set.
    std::optional<HubMessage> setSchedule(PhoneClient& client, const DeckButton& button,
                                          ExitCode& failure);
    // Hands every message to `take` until the connection ends; exit 0 only when Ctrl-C or
    // SIGTERM ended it.
    ExitCode receiveUntilEnd(PhoneClient& client,
                             const std::function<void(const HubMessage&)>& take);
    // As watch shows it: WatchLines, or with --json the message's own JSON on one line.
    void printMessage(const HubMessage& message);
    // The "settingsDoc" of the settings file as it is now, or nothing with `problem` set.
    std::optional<HubMessage> settingsDocFromFile(QString& problem) const;
    // settings serve: the answer to one "requestSettings", and one update taken.
    void answerSettingsRequest(PhoneConnection& connection);
    void takeSettingsUpdate(const HubMessage& update);

    // Nothing where no browser is available.
    std::optional<CompanionFinder::Found> findCompanions();
    // The companion named on the command line, else the only one found; nothing after
    // reporting why, with the exit code in `failure`.
    std::optional<Endpoint> chooseCompanion(ExitCode& failure);
    ExitCode connectTo(PhoneConnection& connection, const Endpoint& endpoint);
    // The chosen companion, connected; nothing after reporting why, with `failure` set.
    std::optional<Endpoint> connectToCompanion(PhoneConnection& connection, ExitCode& failure);
    ExitCode report(const PhoneResult& result);
    // The request's reply of `replyKind`, or nothing after reporting why, with `failure` set.
    std::optional<HubMessage> ask(PhoneClient& client, const HubMessage& request,
                                  HubMessageKind replyKind, ExitCode& failure);
    // Where `get` saves: -o FILE (inside it when it is a folder) or the file's name here;
    // empty when the path names no file.
    QString downloadTarget() const;
    ExitCode noCompanion(const QString& why);
    ExitCode unreadableIdentity(const QString& problem);

    const PhoneCommandLine& m_line;
    BrowserFactory m_makeBrowser;
    const PhoneIdentityStore& m_store;
    PhoneOutput& m_output;
    // While set, a session's connection is dropped when one of these signals arrives.
    TerminationSignals* m_interrupts = nullptr;
};

}  // namespace kova
