#include "PhoneCommandLine.h"

#include <cmath>

#include <QCommandLineParser>
#include <QRegularExpression>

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
    QCommandLineParser parser;
    const QCommandLineOption code(QStringLiteral("code"), QString(), QStringLiteral("CODE"));
    const QCommandLineOption name(QStringLiteral("name"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption keys(QStringLiteral("keys"), QString(), QStringLiteral("KEYS"));
    const QCommandLineOption app(QStringLiteral("app"), QString(), QStringLiteral("ID"));
    const QCommandLineOption url(QStringLiteral("url"), QString(), QStringLiteral("URL"));
    const QCommandLineOption shortcut(QStringLiteral("shortcut"), QString(),
                                      QStringLiteral("NAME"));
    const QCommandLineOption type(QStringLiteral("type"), QString(), QStringLiteral("TYPE"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                    QStringLiteral("FILE"));
    parser.addOption(helpOption);
    bool takesOnePositional = false;
    if (line.command == u"pair") {
        parser.addOptions({code, name});
    } else if (line.command == u"press") {
        parser.addOptions({keys, app, url, shortcut, type});
        takesOnePositional = true;
    } else if (line.command == u"type" || line.command == u"ls") {
        takesOnePositional = true;
    } else if (line.command == u"icon" || line.command == u"get") {
        parser.addOption(output);
        takesOnePositional = true;
    } else if (line.command != u"discover" && line.command != u"ping" && line.command != u"apps") {
        return QStringLiteral("unknown command \"%1\"").arg(line.command);
    }
    if (!parser.parse(QStringList{QStringLiteral("kovahub-phone")} + rest)) {
        return QStringLiteral("%1 Global options go before the command.").arg(parser.errorText());
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > (takesOnePositional ? 1 : 0)) {
        return QStringLiteral("unexpected argument \"%1\"").arg(positional.last());
    }
    if (parser.isSet(helpOption)) {
        line.action = PhoneCommandLine::Action::help;
        return std::nullopt;
    }
    if (line.command == u"press") {
        line.buttonJson = positional.value(0);
        line.keys = parser.value(keys);
        line.app = parser.value(app);
        line.url = parser.value(url);
        line.shortcut = parser.value(shortcut);
        line.type = parser.value(type);
        const bool anyField = parser.isSet(keys) || parser.isSet(app) || parser.isSet(url) ||
                              parser.isSet(shortcut) || parser.isSet(type);
        if (line.buttonJson.isEmpty() == !anyField) {
            return QStringLiteral(
                "press needs a button as JSON or --keys/--app/--url/--shortcut/--type, not both");
        }
    }
    if (line.command == u"type") {
        if (positional.isEmpty()) {
            return QStringLiteral("type needs the text to type");
        }
        line.text = positional[0];
    }
    if (line.command == u"icon" || line.command == u"get" || line.command == u"ls") {
        line.path = positional.value(0);
        if (line.command != u"ls") {
            line.target = parser.value(output);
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
    }
    if (line.command == u"pair") {
        line.code = parser.value(code);
        line.name = parser.value(name);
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
        "\n"
        "Talks to a KOVAHubCompanion the way the KOVA.HUB phone app does.\n"
        "\n"
        "Global options (before the command):\n"
        "  --host HOST, --port PORT  the companion to use; without them the only companion\n"
        "                            found on the local network is used\n"
        "  --json                    machine-readable results (JSON on standard output)\n"
        "  --timeout SECONDS         how long to wait for each step (default 5)\n"
        "  --version                 print the version\n"
        "  -h, --help                show this help\n"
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
        "  ls [PATH]                 list a folder on the companion, folders first and marked\n"
        "                            with \"/\"; without PATH the starting folders with their\n"
        "                            paths (--json: [{\"name\", \"path\", \"isDirectory\"}])\n"
        "  get PATH [-o FILE]        download a file of at most 200 MB; FILE defaults to the\n"
        "                            file's name in the current folder (or in FILE when that\n"
        "                            is a folder). It appears only once every byte arrived;\n"
        "                            otherwise nothing is left behind. A progress bar on a\n"
        "                            terminal; --timeout bounds the wait for each chunk\n"
        "                            (--json: {\"path\", \"bytes\", \"seconds\", \"source\"})\n"
        "\n"
        "The identity is kept in $XDG_CONFIG_HOME/kovahub-phone/identity.json (owner only).\n"
        "\n"
        "Exit codes:\n"
        "    0  ok\n"
        "    1  a local file (the identity file, a file being saved) cannot be read or written\n"
        "    2  usage error (also: several companions found, choose one with --host/--port)\n"
        "    3  no companion found\n"
        "    4  cannot connect (connection refused, host not found)\n"
        "    5  wrong pairing code\n"
        "    6  not paired\n"
        "    7  timed out\n"
        "    8  refused by the companion (its message is shown), or a protocol error (also: the\n"
        "       connection closed or the chunks of a download do not fit together)\n"
        "    9  the companion tried the action and reports that it failed\n"
        "   10  the companion has no icon for that application\n"
        "  130  interrupted by Ctrl-C (143: by SIGTERM) during a download; nothing is saved\n");
}

}  // namespace kova
