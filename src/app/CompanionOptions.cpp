#include "app/CompanionOptions.h"

namespace kova {

namespace {

// "--name VALUE" or "--name=VALUE"; advances `i` past a separate value.
std::optional<QString> optionValue(const QStringList& arguments, qsizetype& i,
                                   const QString& name) {
    const QString& argument = arguments[i];
    if (argument.startsWith(name + u'=')) {
        return argument.mid(name.size() + 1);
    }
    if (i + 1 >= arguments.size()) {
        return std::nullopt;
    }
    return arguments[++i];
}

bool isOption(const QString& argument, const QString& name) {
    return argument == name || argument.startsWith(name + u'=');
}

std::optional<quint16> parsePort(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<quint16>(value);
}

}  // namespace

std::optional<CompanionOptions> CompanionOptions::parse(const QStringList& arguments,
                                                        QString& error) {
    CompanionOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--headless") {
            options.headless = true;
        } else if (argument == u"--editor") {
            options.openEditor = true;
        } else if (argument == u"--version") {
            options.showVersion = true;
        } else if (argument == u"--help" || argument == u"-h") {
            options.showHelp = true;
        } else if (isOption(argument, QStringLiteral("--port"))) {
            const auto text = optionValue(arguments, i, QStringLiteral("--port"));
            const auto port = text ? parsePort(*text) : std::nullopt;
            if (!port) {
                error = QStringLiteral("--port needs a number from 1 to 65535");
                return std::nullopt;
            }
            options.port = *port;
        } else if (isOption(argument, QStringLiteral("--pairing-window"))) {
            const auto text = optionValue(arguments, i, QStringLiteral("--pairing-window"));
            bool ok = false;
            const int seconds = text ? text->toInt(&ok) : 0;
            if (!ok || seconds < 1 || seconds > 86400) {
                error =
                    QStringLiteral("--pairing-window needs a number of seconds from 1 to 86400");
                return std::nullopt;
            }
            options.pairingWindowSeconds = seconds;
        } else {
            error = QStringLiteral("unknown option \"%1\" (see --help)").arg(argument);
            return std::nullopt;
        }
    }
    if (options.headless && options.openEditor) {
        error = QStringLiteral("--editor needs the desktop; it cannot go with --headless");
        return std::nullopt;
    }
    return options;
}

QString CompanionOptions::helpText() {
    return QStringLiteral(
        "Usage: kovahub-companion [--headless] [--port N] [--pairing-window SECONDS]\n"
        "                         [--editor]\n"
        "       kovahub-companion --version | --help\n"
        "\n"
        "The desktop companion of KOVA.HUB: advertises itself on the local network as\n"
        "\"_kovahub._tcp\", pairs with phones by a six-digit code and carries out their buttons.\n"
        "On a desktop (X11, or Wayland) it shows a tray icon whose panel holds the pairing\n"
        "code and the controls (the panel opens as a window where the desktop has no system\n"
        "tray).\n"
        "Without a display, or with --headless, it runs in the terminal: state and pairing\n"
        "code there, and the commands code (new pairing code), forget (forget all pairings)\n"
        "and quit on standard input. A phone that types the right code still pairs only when\n"
        "you allow it (in the panel, or in the terminal).\n"
        "\n"
        "One companion runs per user, on the desktop or headless. Started again with a\n"
        "display, it shows the running companion's panel (or its editor, with --editor) and\n"
        "exits; the other starts say that it is already running, with its process id.\n"
        "\n"
        "Options (a value may also follow an equals sign: --port=40123):\n"
        "  --headless   run in the terminal even when a display is there\n"
        "  --port N     listen on TCP port N (1-65535) instead of a free one chosen by the\n"
        "               system, for example to open it in a firewall\n"
        "  --pairing-window SECONDS\n"
        "               for this long (1-86400) after start, a phone that types the right\n"
        "               code pairs without asking (for a machine with nobody at its terminal,\n"
        "               such as a user service); afterwards pairing asks again, and without a\n"
        "               terminal it is refused\n"
        "  --editor     open the deck editor window at start, or in the companion that\n"
        "               already runs on the desktop (not with --headless)\n"
        "  --version    print the version and exit\n"
        "  -h, --help   print this help and exit\n"
        "\n"
        "Exit codes:\n"
        "  0  ended normally (quit, the panel's \"終了\", closing the panel's window where\n"
        "     there is no tray, end of terminal input, SIGINT or SIGTERM), printed the\n"
        "     version or this help, or showed the running companion's panel or editor\n"
        "  1  the display went away while it ran on the desktop; or a companion of this\n"
        "     user already runs (pid on standard error) and this start could not show its\n"
        "     panel: this start was headless, the running one is, or it did not answer\n"
        "  2  the command line was not understood (the problem is on standard error)\n"
        "\n"
        "More in kovahub-companion(1).\n");
}

}  // namespace kova
