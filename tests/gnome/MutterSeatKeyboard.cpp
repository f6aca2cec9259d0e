// kova_mutter_seat_keyboard [--seconds N]
//
// Gives headless mutter's seat a keyboard, as a desktop's seat always has. Mutter's seat has
// a keyboard only while some virtual input device exists, and a seat without one gives no
// client the keyboard focus; the first key of a fresh virtual keyboard can be lost, too. This
// program holds one session of org.gnome.Mutter.RemoteDesktop on the session bus (mutter's
// virtual keyboard), taps Shift once so that the keyboard is in place, and holds it, never
// typing again, until SIGTERM or SIGINT, until mutter closes the session, or for N seconds
// (default 600).
//
// It prints "holding" once Shift went through; it exits 1 with a message when the bus or
// mutter's RemoteDesktop does not answer.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>

#include "gnome/MutterKeyboardSession.h"

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 0;
    [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so that the session is stopped on the way out.
void quitOnSignals(QCoreApplication& app) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

int secondsFrom(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0 && std::atoi(argv[2]) > 0) {
        return std::atoi(argv[2]);
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: kova_mutter_seat_keyboard [--seconds N]\n");
        std::exit(2);
    }
    return 600;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = secondsFrom(argc, argv);
    QCoreApplication app(argc, argv);
    quitOnSignals(app);
    kova::MutterKeyboardSession session(QDBusConnection::sessionBus());
    if (!session.start() || !session.tap({QStringLiteral("Shift_L")})) {
        std::fprintf(stderr, "kova_mutter_seat_keyboard: %s\n", qPrintable(session.error()));
        return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    // Mutter closes the session when it ends, and the bus goes with the fixture.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &app, [&app, &session] {
        if (!session.isOpen()) {
            app.quit();
        }
    });
    check.start(1000);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
