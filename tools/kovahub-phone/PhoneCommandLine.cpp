#include "PhoneCommandLine.h"

#include <cmath>

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QUuid>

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

struct CommandOptions {
    QCommandLineOption code{QStringLiteral("code"), QString(), QStringLiteral("CODE")};
    QCommandLineOption name{QStringLiteral("name"), QString(), QStringLiteral("NAME")};
    QCommandLineOption keys{QStringLiteral("keys"), QString(), QStringLiteral("KEYS")};
    QCommandLineOption app{QStringLiteral("app"), QString(), QStringLiteral("ID")};
    QCommandLineOption url{QStringLiteral("url"), QString(), QStringLiteral("URL")};
    QCommandLineOption shortcut{QStringLiteral("shortcut"), QString(), QStringLiteral("NAME")};
    QCommandLineOption type{QStringLiteral("type"), QString(), QStringLiteral("TYPE")};
    QCommandLineOption output{
        {QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("FILE")};
    QCommandLineOption label{QStringLiteral("label"), QString(), QStringLiteral("LABEL")};
    QCommandLineOption at{QStringLiteral("at"), QString(), QStringLiteral("RULE")};
    QCommandLineOption id{QStringLiteral("id"), QString(), QStringLiteral("UUID")};
    QCommandLineOption write{QStringLiteral("write"), QString()};
};

// The options `command` takes and how many positional arguments at most; nothing for an
// unknown command.
std::optional<int> addOptionsOf(const QString& command, const CommandOptions& options,
                                QCommandLineParser& parser) {
    if (command == u"pair") {
        parser.addOptions({options.code, options.name});
        return 0;
    }
    if (command == u"press") {
        parser.addOptions({options.keys, options.app, options.url, options.shortcut, options.type});
        return 1;
    }
    if (command == u"icon" || command == u"get") {
        parser.addOption(options.output);
        return 1;
    }
    if (command == u"run") {
        parser.addOption(options.label);
        return 1;
    }
    if (command == u"schedule") {
        parser.addOptions({options.at, options.label, options.id});
        return 1;
    }
    if (command == u"unschedule") {
        parser.addOption(options.id);
        return 1;
    }
    if (command == u"settings") {
        parser.addOption(options.write);
        return 2;
    }
    if (command == u"type" || command == u"ls") {
        return 1;
    }
    if (command == u"discover" || command == u"ping" || command == u"apps" || command == u"watch") {
        return 0;
    }
    return std::nullopt;
}

std::optional<QString> readPress(PhoneCommandLine& line, const QCommandLineParser& parser,
                                 const QStringList& positional, const CommandOptions& options) {
    line.buttonJson = positional.value(0);
    line.keys = parser.value(options.keys);
    line.app = parser.value(options.app);
    line.url = parser.value(options.url);
    line.shortcut = parser.value(options.shortcut);
    line.type = parser.value(options.type);
    const bool anyField = parser.isSet(options.keys) || parser.isSet(options.app) ||
                          parser.isSet(options.url) || parser.isSet(options.shortcut) ||
                          parser.isSet(options.type);
    if (line.buttonJson.isEmpty() == !anyField) {
        return QStringLiteral(
            "press needs a button as JSON or --keys/--app/--url/--shortcut/--type, not both");
    }
    return std::nullopt;
}

std::optional<QString> readCatalog(PhoneCommandLine& line, const QCommandLineParser& parser,
                                   const QStringList& positional, const CommandOptions& options) {
    line.path = positional.value(0);
    if (line.command != u"ls") {
        line.target = parser.value(options.output);
    }
    if (line.command == u"icon") {
        line.bundleId = line.path;
        line.path.clear();
        if (positional.isEmpty() || line.target.isEmpty()) {
            return QStringLiteral("icon needs the application's bundle id and -o FILE.png");
        }
    }
    if (line.command == u"get" && line.path.isEmpty()) {
        return QStringLiteral("get needs the path of the file on the companion");
    }
    return std::nullopt;
}

// run, schedule and unschedule.
std::optional<QString> readScript(PhoneCommandLine& line, const QCommandLineParser& parser,
                                  const QStringList& positional, const CommandOptions& options) {
    line.scriptPath = positional.value(0);
    if (line.scriptPath.isEmpty()) {
        return QStringLiteral("%1 needs the path of the script on the companion").arg(line.command);
    }
    if (line.command != u"unschedule") {
        line.label = parser.value(options.label);
    }
    if (line.command == u"run") {
        return std::nullopt;
    }
    line.scriptId = parser.value(options.id);
    if (parser.isSet(options.id) && QUuid::fromString(line.scriptId).isNull()) {
        return QStringLiteral("--id needs a UUID such as 0F8E2C64-3D7B-4A51-9C2E-7B1D5A3F6E90");
    }
    if (line.command == u"schedule") {
        line.rule = parser.value(options.at);
        if (line.rule.isEmpty()) {
            return QStringLiteral("schedule needs --at RULE, for example daily@07:30");
        }
    }
    return std::nullopt;
}

// settings send FILE, settings serve FILE [--write].
std::optional<QString> readSettings(PhoneCommandLine& line, const QCommandLineParser& parser,
                                    const QStringList& positional, const CommandOptions& options) {
    line.settingsAction = positional.value(0);
    line.settingsFile = positional.value(1);
    line.writeSettings = parser.isSet(options.write);
    if (line.settingsAction != u"send" && line.settingsAction != u"serve") {
        return QStringLiteral("settings needs \"send FILE\" or \"serve FILE [--write]\"");
    }
    if (line.settingsFile.isEmpty()) {
        return QStringLiteral("settings %1 needs the settings file").arg(line.settingsAction);
    }
    if (line.writeSettings && line.settingsAction != u"serve") {
        return QStringLiteral("--write goes with settings serve only");
    }
    return std::nullopt;
}

// Options of one command, after it; `rest` starts after the command's name.
std::optional<QString> parseCommand(PhoneCommandLine& line, const QStringList& rest) {
    QCommandLineParser parser;
    const CommandOptions options;
    parser.addOption(helpOption);
    const std::optional<int> maxPositional = addOptionsOf(line.command, options, parser);
    if (!maxPositional) {
        return QStringLiteral("unknown command \"%1\"").arg(line.command);
    }
    if (!parser.parse(QStringList{QStringLiteral("kovahub-phone")} + rest)) {
        return QStringLiteral("%1 Global options go before the command.").arg(parser.errorText());
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > *maxPositional) {
        return QStringLiteral("unexpected argument \"%1\"").arg(positional.last());
    }
    if (parser.isSet(helpOption)) {
        line.action = PhoneCommandLine::Action::help;
        return std::nullopt;
    }
    if (line.command == u"press") {
        return readPress(line, parser, positional, options);
    }
    if (line.command == u"type") {
        if (positional.isEmpty()) {
            return QStringLiteral("type needs the text to type");
        }
        line.text = positional[0];
    }
    if (line.command == u"icon" || line.command == u"get" || line.command == u"ls") {
        return readCatalog(line, parser, positional, options);
    }
    if (line.command == u"run" || line.command == u"schedule" || line.command == u"unschedule") {
        return readScript(line, parser, positional, options);
    }
    if (line.command == u"settings") {
        return readSettings(line, parser, positional, options);
    }
    if (line.command == u"pair") {
        line.code = parser.value(options.code);
        line.name = parser.value(options.name);
        static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
        if (!sixDigits.match(line.code).hasMatch()) {
            return QStringLiteral("pair needs --code with the six digits the companion shows");
        }
    }
    return std::nullopt;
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

QString PhoneCommandLine::helpText() {
    return QStringLiteral(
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
        "Commands:\n"
        "  discover                  list the companions on the local network\n"
        "  pair --code CODE [--name NAME]\n"
        "                            pair with the six-digit code the companion shows and\n"
        "                            store this phone's identity and token\n"
        "  ping                      authenticate with the stored token, then measure the\n"
        "                            round trip of a ping\n"
        "  press BUTTON_JSON         press a deck button given as JSON, for example\n"
        "                            '{\"type\":\"keystroke\",\"keys\":\"cmd+c\"}' (id, label and\n"
        "                            symbol may be left out)\n"
        "  press [--keys KEYS] [--app ID] [--url URL] [--shortcut NAME] [--type TYPE]\n"
        "                            press a button made of these fields; the type follows\n"
        "                            from the field unless --type names one (launchApp,\n"
        "                            keystroke, runShortcut, openURL, clockPanel, ...)\n"
        "  type TEXT                 type the text on the desktop\n"
        "  apps                      list the companion's applications: bundle id and name\n"
        "                            (--json: [{\"bundleId\", \"name\"}])\n"
        "  icon ID -o FILE.png       save the icon of the application with bundle id ID\n"
        "                            (-o is also --output, for get too)\n"
        "  ls [PATH]                 list a folder on the companion, folders first and marked\n"
        "                            with \"/\"; without PATH the starting folders with their\n"
        "                            paths (--json: [{\"name\", \"path\", \"isDirectory\"}])\n"
        "  get PATH [-o FILE]        download a file of at most 200 MB; FILE defaults to the\n"
        "                            file's name in the current folder (or in FILE when that\n"
        "                            is a folder). It appears only once every byte arrived;\n"
        "                            otherwise nothing is left behind. A progress bar on a\n"
        "                            terminal; --timeout bounds the wait for each chunk\n"
        "                            (--json: {\"path\", \"bytes\", \"seconds\", \"source\"})\n"
        "  run SCRIPT [--label LABEL]\n"
        "                            run a script file of the companion's user (a path inside\n"
        "                            that home folder, best given absolute) and print its\n"
        "                            result, then the end of its output. LABEL defaults to the\n"
        "                            file's name. Scripts may run for up to 123 s, so the wait\n"
        "                            for the result is 130 s unless --timeout is given\n"
        "                            (--json: {\"ok\", \"message\", \"exitCode\", \"duration\",\n"
        "                            \"output\"})\n"
        "  schedule SCRIPT --at RULE [--label LABEL] [--id UUID]\n"
        "                            run the script on the companion on a schedule: RULE is\n"
        "                            daily@HH:MM, weekdays@HH:MM or weekly:D@HH:MM (D: 1 Sunday\n"
        "                            ... 7 Saturday), in the companion's local time. Scheduling\n"
        "                            the same id again replaces its schedule. The id defaults\n"
        "                            to the name-based (version 5) UUID of SCRIPT exactly as\n"
        "                            written, in the namespace\n"
        "                            8836B9A8-CA7D-4DCF-BB8D-2000D0ACE359\n"
        "                            (--json: {\"ok\", \"message\", \"id\"})\n"
        "  unschedule SCRIPT [--id UUID]\n"
        "                            clear the schedule of that id (the same default)\n"
        "  watch                     print every message the companion sends, one line each\n"
        "                            (scheduled script results among them, their output\n"
        "                            indented below), until Ctrl-C or SIGTERM (exit 0) or the\n"
        "                            companion closes the connection (exit 8); --json prints\n"
        "                            each message's own JSON, one per line\n"
        "  settings send FILE        send deck settings as the phone does. FILE holds\n"
        "                            {\"profileDoc\": {...}, \"appearance\": {...}} with either\n"
        "                            one left out, or a bare profile document as the editor\n"
        "                            exports it (an object with neither of those two keys is\n"
        "                            read as one). FILE is checked whole before connecting; the\n"
        "                            companion answers nothing, so a ping after it confirms it\n"
        "                            arrived (--json: {\"host\", \"port\", \"profileDoc\",\n"
        "                            \"profiles\", \"appearance\"})\n"
        "  settings serve FILE [--write]\n"
        "                            stay connected and answer every \"requestSettings\" with\n"
        "                            FILE as it is at that moment; print a line for each\n"
        "                            \"updateProfiles\" and \"updateAppearance\" (--json: the\n"
        "                            message's own JSON). --write merges each into FILE,\n"
        "                            keeping the other part (a bare document that gets an\n"
        "                            appearance takes the two-key form). While FILE is not\n"
        "                            valid, requests go unanswered and updates unwritten, each\n"
        "                            reported on standard error. Ends like watch\n"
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
}

}  // namespace kova
