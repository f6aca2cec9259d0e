#include "PhoneCommandLine.h"

#include <cmath>

#include <QCommandLineParser>

#include "PhoneCommand.h"

namespace kova {

namespace {

PhoneCommandLine usageError(const QString& problem) {
    PhoneCommandLine line;
    line.action = PhoneCommandLine::Action::usageError;
    line.problem = problem;
    return line;
}

const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Show the help."));

// Options of one command, after it; `rest` starts after the command's name.
std::optional<QString> parseCommand(PhoneCommandLine& line, const QStringList& rest) {
    const PhoneCommand* command = PhoneCommand::named(line.command);
    if (command == nullptr) {
        return QStringLiteral("unknown command \"%1\"").arg(line.command);
    }
    QCommandLineParser parser;
    parser.addOption(helpOption);
    parser.addOptions(command->options);
    if (!parser.parse(QStringList{QStringLiteral("kovahub-phone")} + rest)) {
        return QStringLiteral("%1 Global options go before the command.").arg(parser.errorText());
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > command->maxPositional) {
        return QStringLiteral("unexpected argument \"%1\"").arg(positional.last());
    }
    if (parser.isSet(helpOption)) {
        line.action = PhoneCommandLine::Action::help;
        return std::nullopt;
    }
    return command->read(line, parser);
}

std::optional<QString> readEndpoint(PhoneCommandLine& line, const QCommandLineParser& parser,
                                    const QCommandLineOption& host,
                                    const QCommandLineOption& port) {
    if (parser.isSet(host) != parser.isSet(port)) {
        return QStringLiteral("--host and --port go together");
    }
    if (!parser.isSet(host)) {
        return std::nullopt;
    }
    bool ok = false;
    const uint number = parser.value(port).toUInt(&ok);
    if (!ok || number == 0 || number > 65535) {
        return QStringLiteral("--port needs a number from 1 to 65535");
    }
    line.host = parser.value(host);
    line.port = static_cast<quint16>(number);
    return std::nullopt;
}

std::optional<QString> readTimeout(PhoneCommandLine& line, const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400) {
        return QStringLiteral("--timeout needs a number of seconds above 0");
    }
    line.timeout = std::chrono::milliseconds(std::llround(seconds * 1000));
    return std::nullopt;
}

}  // namespace

PhoneCommandLine PhoneCommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption host(QStringLiteral("host"), QString(), QStringLiteral("HOST"));
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("PORT"));
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption timeout(QStringLiteral("timeout"), QString(),
                                     QStringLiteral("SECONDS"));
    const QCommandLineOption version(QStringLiteral("version"), QString());
    parser.addOptions({helpOption, version, host, port, json, timeout});
    if (!parser.parse(arguments)) {
        return usageError(parser.errorText());
    }
    PhoneCommandLine line;
    if (parser.isSet(helpOption) || parser.isSet(version)) {
        line.action = parser.isSet(helpOption) ? Action::help : Action::version;
        return line;
    }
    line.json = parser.isSet(json);
    if (auto problem = readEndpoint(line, parser, host, port)) {
        return usageError(*problem);
    }
    if (parser.isSet(timeout)) {
        if (auto problem = readTimeout(line, parser.value(timeout))) {
            return usageError(*problem);
        }
        line.timeoutGiven = true;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        return usageError(QStringLiteral("no command given"));
    }
    line.command = positional.first();
    if (auto problem = parseCommand(line, positional.mid(1))) {
        return usageError(*problem);
    }
    return line;
}

namespace {

const QString helpBeforeCommands = QStringLiteral(
    "Usage: kovahub-phone [--host HOST --port PORT] [--json] [--timeout SECONDS] COMMAND "
    "[options]\n"
    "       kovahub-phone --version | --help\n"
    "\n"
    "Talks to a KOVAHubCompanion the way the KOVA.HUB phone app does.\n"
    "\n"
    "Global options (before the command):\n"
    "  --host HOST, --port PORT  the companion to use; without them the only companion\n"
    "                            found on the local network is used\n"
    "  --json                    machine-readable results (JSON on standard output)\n"
    "  --timeout SECONDS         how long to wait for each step (default 5; for the\n"
    "                            result of run 130)\n"
    "  --version                 print the version\n"
    "  -h, --help                show this help (also after a command)\n"
    "\n"
    "Commands:\n");

const QString helpAfterCommands = QStringLiteral(
    "\n"
    "Results go to standard output, problems to standard error, one line each.\n"
    "The identity is kept in $XDG_CONFIG_HOME/kovahub-phone/identity.json (owner only).\n"
    "\n"
    "Exit codes:\n"
    "    0  ok\n"
    "    1  a local file (the identity file, a file being saved, a settings file) cannot be\n"
    "       read or written, or a settings file is not valid\n"
    "    2  usage error (also: several companions found, choose one with --host/--port)\n"
    "    3  no companion found\n"
    "    4  cannot connect (connection refused, host not found)\n"
    "    5  wrong pairing code\n"
    "    6  not paired\n"
    "    7  timed out\n"
    "    8  refused by the companion (its message is shown; also a schedule it does not\n"
    "       accept), or a protocol error (also: the connection closed or the chunks of a\n"
    "       download do not fit together)\n"
    "    9  the companion tried the action, or ran the script, and reports that it failed\n"
    "   10  the companion has no icon for that application\n"
    "  130  interrupted by Ctrl-C during a download; nothing is saved\n"
    "  143  the same by SIGTERM\n"
    "\n"
    "More in kovahub-phone(1).\n");

}  // namespace

QString PhoneCommandLine::helpText() {
    QString text = helpBeforeCommands;
    for (const PhoneCommand& command : PhoneCommand::all()) {
        text += command.help;
    }
    return text + helpAfterCommands;
}

}  // namespace kova
