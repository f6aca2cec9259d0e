#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace kova {

// What the command line asks of kovahub-companion.
struct CompanionOptions {
    bool headless = false;
    quint16 port = 0;              // 0: a free port chosen by the system
    int pairingWindowSeconds = 0;  // new phones pair without asking for this long after start
    bool openEditor = false;       // the editor window opens at start, or in the running one
    bool showVersion = false;
    bool showHelp = false;

    // Nothing, with `error` set to a one-line message, when the arguments are not understood.
    static std::optional<CompanionOptions> parse(const QStringList& arguments, QString& error);
    static QString helpText();
};

// Exit codes of kovahub-companion. Qt itself ends the program with 1 when the X display it
// runs on goes away.
enum CompanionExit : int {
    exitOk = 0,
    // Another companion of this user runs and a later start could not hand over to it: it was
    // started headless, it runs headless, or it did not answer.
    exitAlreadyRunning = 1,
    exitUsage = 2,
};

}  // namespace kova
