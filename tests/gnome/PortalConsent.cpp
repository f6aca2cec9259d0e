// kova_portal_consent allow|refuse [--timeout S]
//
// Answers the desktop portal's consent dialog under with-mutter.sh: the "Remote desktop"
// window of xdg-desktop-portal-gnome that RemoteDesktop's Start shows, with its "Allow remote
// interaction" switch, and Share and Cancel. It shows a window of its own (a
// kova_wayland_recorder), waits until that window has the keyboard focus and prints
// "watching"; the next window to take the focus is taken for the dialog. Then it types the
// answer through a session of org.gnome.Mutter.RemoteDesktop (mutter's own virtual keyboard,
// which needs no consent) and prints "answered":
//
//   allow    Tab (to the switch), space (turns it on, which makes Share sensitive), Alt+S
//   refuse   Escape (the dialog's close shortcut: the portal answers "cancelled")
//
// It exits 0 once its window has the focus back (the dialog is gone), 1 with a message when
// that takes more than S seconds (default 30) or mutter or the display does not answer. Its
// window takes the focus from the test's windows while it runs, and gets the release of the
// last key, which the dialog no longer sees.
#include <cstdio>
#include <cstring>
#include <utility>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTimer>

#include "gnome/MutterKeyboardSession.h"

namespace {

struct Options {
    QList<QStringList> answer;
    int seconds = 30;
};

[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "kova_portal_consent: %s\n", qPrintable(message));
    std::exit(1);
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: kova_portal_consent allow|refuse [--timeout S]\n");
    std::exit(2);
}

Options optionsFrom(int argc, char** argv) {
    Options options;
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--timeout") == 0)) {
        usage();
    }
    if (std::strcmp(argv[1], "allow") == 0) {
        options.answer = {{QStringLiteral("Tab")},
                          {QStringLiteral("space")},
                          {QStringLiteral("Alt_L"), QStringLiteral("s")}};
    } else if (std::strcmp(argv[1], "refuse") == 0) {
        options.answer = {{QStringLiteral("Escape")}};
    } else {
        usage();
    }
    if (argc == 4) {
        options.seconds = std::atoi(argv[3]);
        if (options.seconds <= 0) {
            usage();
        }
    }
    return options;
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Follows the watch window's focus lines: ready, then leave (the dialog came), then enter
// (the dialog went).
class ConsentAnswerer {
  public:
    ConsentAnswerer(kova::MutterKeyboardSession& keys, QList<QStringList> answer)
        : m_keys(keys), m_answer(std::move(answer)) {}

    // True when the answer is given and the focus is back, or typing failed (error() says
    // why).
    bool take(const QByteArray& line) {
        if (line == "ready" && m_stage == Stage::starting) {
            m_stage = Stage::watching;
            say("watching");
        } else if (line == "leave" && m_stage == Stage::watching) {
            m_stage = Stage::answered;
            return !type();
        } else if (line == "enter" && m_stage == Stage::answered) {
            return true;
        }
        return false;
    }

    const QString& error() const { return m_error; }

    QString waitingFor() const {
        switch (m_stage) {
            case Stage::starting:
                return QStringLiteral("its window to get the focus");
            case Stage::watching:
                return QStringLiteral("a dialog to take the focus");
            case Stage::answered:
                return QStringLiteral("the dialog to close");
        }
        return {};
    }

  private:
    enum class Stage { starting, watching, answered };

    bool type() {
        for (const QStringList& chord : m_answer) {
            if (!m_keys.tap(chord)) {
                m_error = m_keys.error();
                return false;
            }
        }
        say("answered");
        return true;
    }

    kova::MutterKeyboardSession& m_keys;
    QList<QStringList> m_answer;
    Stage m_stage = Stage::starting;
    QString m_error;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = optionsFrom(argc, argv);
    QCoreApplication app(argc, argv);
    kova::MutterKeyboardSession keys(QDBusConnection::sessionBus());
    if (!keys.start()) {
        fail(keys.error());
    }
    ConsentAnswerer answerer(keys, options.answer);

    // Failures end the event loop rather than the process, so that the window is closed.
    QString failure;
    const auto stop = [&app, &failure](const QString& reason) {
        failure = reason;
        app.exit(1);
    };
    QProcess window;
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&window, &QProcess::readyReadStandardOutput, &app, [&] {
        while (window.canReadLine()) {
            if (answerer.take(window.readLine().trimmed())) {
                if (answerer.error().isEmpty()) {
                    app.exit(0);
                } else {
                    stop(answerer.error());
                }
                return;
            }
        }
    });
    QObject::connect(&window, &QProcess::finished, &app,
                     [&stop] { stop(QStringLiteral("its window closed")); });
    QTimer::singleShot(options.seconds * 1000, &app, [&] {
        stop(QStringLiteral("waited %1 s for %2").arg(options.seconds).arg(answerer.waitingFor()));
    });
    window.start(QStringLiteral(KOVA_WAYLAND_RECORDER_PATH),
                 {QStringLiteral("--app-id"), QStringLiteral("kova.portal-consent"),
                  QStringLiteral("--title"), QStringLiteral("KOVA portal consent"),
                  QStringLiteral("--seconds"), QString::number(options.seconds + 5)});
    const int status = app.exec();
    window.disconnect();
    window.terminate();
    window.waitForFinished(5000);
    if (status != 0) {
        fail(failure);
    }
    return 0;
}
