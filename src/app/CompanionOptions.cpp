#include "app/CompanionOptions.h"

namespace kova {

namespace {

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
        } else if (argument == u"--version") {
            options.showVersion = true;
        } else if (argument == u"--help" || argument == u"-h") {
            options.showHelp = true;
        } else if (argument == u"--port" || argument.startsWith(u"--port=")) {
            const bool inline_ = argument.startsWith(u"--port=");
            if (!inline_ && i + 1 >= arguments.size()) {
                error = QStringLiteral("--port needs a number from 1 to 65535");
                return std::nullopt;
            }
            const QString text = inline_ ? argument.mid(7) : arguments[++i];
            const auto port = parsePort(text);
            if (!port) {
                error = QStringLiteral("--port needs a number from 1 to 65535, not \"%1\"").arg(text);
                return std::nullopt;
            }
            options.port = *port;
        } else {
            error = QStringLiteral("unknown option \"%1\" (see --help)").arg(argument);
            return std::nullopt;
        }
    }
    return options;
}

QString CompanionOptions::helpText() {
    return QStringLiteral(
        "Usage: kovahub-companion [--headless] [--port N]\n"
        "\n"
        "The desktop companion of KOVA.HUB: advertises itself on the local network as\n"
        "\"_kovahub._tcp\", pairs with phones by a six-digit code and carries out their buttons.\n"
        "Without a display it runs headless: state and pairing code in the terminal, and the\n"
        "commands code (new pairing code), forget (forget all pairings) and quit on standard\n"
        "input.\n"
        "\n"
        "Options:\n"
        "  --headless   run in the terminal even when a display is there\n"
        "  --port N     listen on TCP port N (1-65535) instead of a free one chosen by the\n"
        "               system, for example to open it in a firewall\n"
        "  --version    print the version and exit\n"
        "  --help       print this help and exit\n"
        "\n"
        "Exit codes:\n"
        "  0  ended normally (quit, end of terminal input, SIGINT or SIGTERM)\n"
        "  2  the command line was not understood\n");
}

}  // namespace kova
