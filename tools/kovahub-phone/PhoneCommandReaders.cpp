#include "PhoneCommandReaders.h"

#include <QRegularExpression>
#include <QUuid>

#include "PhoneCommandOptions.h"

namespace kova::PhoneCommandReaders {

namespace {

namespace option = PhoneCommandOptions;

QString firstArgument(const QCommandLineParser& parser) {
    return parser.positionalArguments().value(0);
}

// The script every script command starts with, as given: the companion resolves it.
std::optional<QString> readScriptPath(PhoneCommandLine& line, const QCommandLineParser& parser) {
    line.scriptPath = firstArgument(parser);
    if (line.scriptPath.isEmpty()) {
        return QStringLiteral("%1 needs the path of the script on the companion").arg(line.command);
    }
    return std::nullopt;
}

std::optional<QString> readScheduleId(PhoneCommandLine& line, const QCommandLineParser& parser) {
    line.scriptId = parser.value(option::id);
    if (parser.isSet(option::id) && QUuid::fromString(line.scriptId).isNull()) {
        return QStringLiteral("--id needs a UUID such as 0F8E2C64-3D7B-4A51-9C2E-7B1D5A3F6E90");
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> readNothing(PhoneCommandLine&, const QCommandLineParser&) {
    return std::nullopt;
}

std::optional<QString> readPair(PhoneCommandLine& line, const QCommandLineParser& parser) {
    line.code = parser.value(option::code);
    line.name = parser.value(option::name);
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    if (!sixDigits.match(line.code).hasMatch()) {
        return QStringLiteral("pair needs --code with the six digits the companion shows");
    }
    return std::nullopt;
}

std::optional<QString> readPress(PhoneCommandLine& line, const QCommandLineParser& parser) {
    line.buttonJson = firstArgument(parser);
    line.keys = parser.value(option::keys);
    line.app = parser.value(option::app);
    line.url = parser.value(option::url);
    line.shortcut = parser.value(option::shortcut);
    line.type = parser.value(option::type);
    const bool anyField = parser.isSet(option::keys) || parser.isSet(option::app) ||
                          parser.isSet(option::url) || parser.isSet(option::shortcut) ||
                          parser.isSet(option::type);
    if (line.buttonJson.isEmpty() == !anyField) {
        return QStringLiteral(
            "press needs a button as JSON or --keys/--app/--url/--shortcut/--type, not both");
    }
    return std::nullopt;
}

std::optional<QString> readType(PhoneCommandLine& line, const QCommandLineParser& parser) {
    if (parser.positionalArguments().isEmpty()) {
        return QStringLiteral("type needs the text to type");
    }
    line.text = firstArgument(parser);
    return std::nullopt;
}

std::optional<QString> readIcon(PhoneCommandLine& line, const QCommandLineParser& parser) {
    line.bundleId = firstArgument(parser);
    line.target = parser.value(option::output);
    if (parser.positionalArguments().isEmpty() || line.target.isEmpty()) {
        return QStringLiteral("icon needs the application's bundle id and -o FILE.png");
    }
    return std::nullopt;
}

std::optional<QString> readLs(PhoneCommandLine& line, const QCommandLineParser& parser) {
    line.path = firstArgument(parser);
    return std::nullopt;
}

std::optional<QString> readGet(PhoneCommandLine& line, const QCommandLineParser& parser) {
    line.path = firstArgument(parser);
    line.target = parser.value(option::output);
    if (line.path.isEmpty()) {
        return QStringLiteral("get needs the path of the file on the companion");
    }
    return std::nullopt;
}

std::optional<QString> readRun(PhoneCommandLine& line, const QCommandLineParser& parser) {
    line.label = parser.value(option::label);
    return readScriptPath(line, parser);
}

std::optional<QString> readSchedule(PhoneCommandLine& line, const QCommandLineParser& parser) {
    line.label = parser.value(option::label);
    line.rule = parser.value(option::at);
    if (auto problem = readScriptPath(line, parser)) {
        return problem;
    }
    if (auto problem = readScheduleId(line, parser)) {
        return problem;
    }
    if (line.rule.isEmpty()) {
        return QStringLiteral("schedule needs --at RULE, for example daily@07:30");
    }
    return std::nullopt;
}

std::optional<QString> readUnschedule(PhoneCommandLine& line, const QCommandLineParser& parser) {
    if (auto problem = readScriptPath(line, parser)) {
        return problem;
    }
    return readScheduleId(line, parser);
}

std::optional<QString> readSettings(PhoneCommandLine& line, const QCommandLineParser& parser) {
    line.settingsAction = parser.positionalArguments().value(0);
    line.settingsFile = parser.positionalArguments().value(1);
    line.writeSettings = parser.isSet(option::write);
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

}  // namespace kova::PhoneCommandReaders
