// The one table of kovahub-phone's commands: for each, its options, how it reads its
// arguments, what runs it, and its lines in --help.
#include "PhoneCommand.h"

#include <algorithm>
#include <vector>

#include "PhoneCommandOptions.h"
#include "PhoneCommandReaders.h"
#include "PhoneCommands.h"

namespace kova {

namespace {

// A command's lines in --help, written as a raw string whose first line break only moves the
// text to the start of a source line, so that it reads there as it prints.
QString helpBlock(const char* text) {
    return QString::fromUtf8(text).mid(1);
}

}  // namespace

std::span<const PhoneCommand> PhoneCommand::all() {
    namespace option = PhoneCommandOptions;
    using namespace PhoneCommandReaders;
    static const std::vector<PhoneCommand> table{
        {.name = QStringLiteral("discover"),
         .options = {},
         .maxPositional = 0,
         .read = readNothing,
         .run = &PhoneCommands::discover,
         .help = helpBlock(R"(
  discover                  list the companions on the local network
)")},
        {.name = QStringLiteral("pair"),
         .options = {option::code, option::name},
         .maxPositional = 0,
         .read = readPair,
         .run = &PhoneCommands::pair,
         .help = helpBlock(R"(
  pair --code CODE [--name NAME]
                            pair with the six-digit code the companion shows and
                            store this phone's identity and token
)")},
        {.name = QStringLiteral("ping"),
         .options = {},
         .maxPositional = 0,
         .read = readNothing,
         .run = &PhoneCommands::ping,
         .help = helpBlock(R"(
  ping                      authenticate with the stored token, then measure the
                            round trip of a ping
)")},
        {.name = QStringLiteral("press"),
         .options = {option::keys, option::app, option::url, option::shortcut, option::type},
         .maxPositional = 1,
         .read = readPress,
         .run = &PhoneCommands::press,
         .help = helpBlock(R"(
  press BUTTON_JSON         press a deck button given as JSON, for example
                            '{"type":"keystroke","keys":"cmd+c"}' (id, label and
                            symbol may be left out)
  press [--keys KEYS] [--app ID] [--url URL] [--shortcut NAME] [--type TYPE]
                            press a button made of these fields; the type follows
                            from the field unless --type names one (launchApp,
                            keystroke, runShortcut, openURL, clockPanel, ...)
)")},
        {.name = QStringLiteral("type"),
         .options = {},
         .maxPositional = 1,
         .read = readType,
         .run = &PhoneCommands::type,
         .help = helpBlock(R"(
  type TEXT                 type the text on the desktop
)")},
        {.name = QStringLiteral("apps"),
         .options = {},
         .maxPositional = 0,
         .read = readNothing,
         .run = &PhoneCommands::apps,
         .help = helpBlock(R"(
  apps                      list the companion's applications: bundle id and name
                            (--json: [{"bundleId", "name"}])
)")},
        {.name = QStringLiteral("icon"),
         .options = {option::output},
         .maxPositional = 1,
         .read = readIcon,
         .run = &PhoneCommands::icon,
         .help = helpBlock(R"(
  icon ID -o FILE.png       save the icon of the application with bundle id ID
                            (-o is also --output, for get too)
)")},
        {.name = QStringLiteral("ls"),
         .options = {},
         .maxPositional = 1,
         .read = readLs,
         .run = &PhoneCommands::ls,
         .help = helpBlock(R"(
  ls [PATH]                 list a folder on the companion, folders first and marked
                            with "/"; without PATH the starting folders with their
                            paths (--json: [{"name", "path", "isDirectory"}])
)")},
        {.name = QStringLiteral("get"),
         .options = {option::output},
         .maxPositional = 1,
         .read = readGet,
         .run = &PhoneCommands::get,
         .help = helpBlock(R"(
  get PATH [-o FILE]        download a file of at most 200 MB; FILE defaults to the
                            file's name in the current folder (or in FILE when that
                            is a folder). It appears only once every byte arrived;
                            otherwise nothing is left behind. A progress bar on a
                            terminal; --timeout bounds the wait for each chunk
                            (--json: {"path", "bytes", "seconds", "source"})
)")},
        {.name = QStringLiteral("run"),
         .options = {option::label},
         .maxPositional = 1,
         .read = readRun,
         .run = &PhoneCommands::runScript,
         .help = helpBlock(R"(
  run SCRIPT [--label LABEL]
                            run a script file of the companion's user (a path inside
                            that home folder, best given absolute) and print its
                            result, then the end of its output. LABEL defaults to the
                            file's name. Scripts may run for up to 123 s, so the wait
                            for the result is 130 s unless --timeout is given
                            (--json: {"ok", "message", "exitCode", "duration",
                            "output"})
)")},
        {.name = QStringLiteral("schedule"),
         .options = {option::at, option::label, option::id},
         .maxPositional = 1,
         .read = readSchedule,
         .run = &PhoneCommands::schedule,
         .help = helpBlock(R"(
  schedule SCRIPT --at RULE [--label LABEL] [--id UUID]
                            run the script on the companion on a schedule: RULE is
                            daily@HH:MM, weekdays@HH:MM or weekly:D@HH:MM (D: 1 Sunday
                            ... 7 Saturday), in the companion's local time. Scheduling
                            the same id again replaces its schedule. The id defaults
                            to the name-based (version 5) UUID of SCRIPT exactly as
                            written, in the namespace
                            8836B9A8-CA7D-4DCF-BB8D-2000D0ACE359
                            (--json: {"ok", "message", "id"})
)")},
        {.name = QStringLiteral("unschedule"),
         .options = {option::id},
         .maxPositional = 1,
         .read = readUnschedule,
         .run = &PhoneCommands::unschedule,
         .help = helpBlock(R"(
  unschedule SCRIPT [--id UUID]
                            clear the schedule of that id (the same default)
)")},
        {.name = QStringLiteral("watch"),
         .options = {},
         .maxPositional = 0,
         .read = readNothing,
         .run = &PhoneCommands::watch,
         .help = helpBlock(R"(
  watch                     print every message the companion sends, one line each
                            (scheduled script results among them, their output
                            indented below), until Ctrl-C or SIGTERM (exit 0) or the
                            companion closes the connection (exit 8); --json prints
                            each message's own JSON, one per line
)")},
        {.name = QStringLiteral("settings"),
         .options = {option::write},
         .maxPositional = 2,
         .read = readSettings,
         .run = &PhoneCommands::settings,
         .help = helpBlock(R"(
  settings send FILE        send deck settings as the phone does. FILE holds
                            {"profileDoc": {...}, "appearance": {...}} with either
                            one left out, or a bare profile document as the editor
                            exports it (an object with neither of those two keys is
                            read as one). FILE is checked whole before connecting; the
                            companion answers nothing, so a ping after it confirms it
                            arrived (--json: {"host", "port", "profileDoc",
                            "profiles", "appearance"})
  settings serve FILE [--write]
                            stay connected and answer every "requestSettings" with
                            FILE as it is at that moment; print a line for each
                            "updateProfiles" and "updateAppearance" (--json: the
                            message's own JSON). --write merges each into FILE,
                            keeping the other part (a bare document that gets an
                            appearance takes the two-key form). While FILE is not
                            valid, requests go unanswered and updates unwritten, each
                            reported on standard error. Ends like watch
)")},
    };
    return table;
}

const PhoneCommand* PhoneCommand::named(const QString& name) {
    const auto commands = all();
    const auto found =
        std::find_if(commands.begin(), commands.end(),
                     [&name](const PhoneCommand& command) { return command.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

}  // namespace kova
