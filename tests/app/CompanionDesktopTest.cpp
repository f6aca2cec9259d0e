// Buttons pressed on a paired phone reach a real X server, real desktop files and the event
// log, end to end. Runs inside with-xvfb.sh: an X client with the focus records the keys.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include "CompanionProcess.h"
#include "client/PhoneClient.h"
#include "client/PhoneConnection.h"
#include "client/PhoneIdentity.h"
#include "support/QtPrinters.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

bool writeFile(const QString& path, const QByteArray& contents, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        return false;
    }
    file.close();
    return !executable || ::chmod(qPrintable(path), 0755) == 0;
}

QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The key recorder's lines, "press <keysym> ..." / "release <keysym> ...", as "+keysym" and
// "-keysym", with "char X" kept for typed characters.
QStringList keyEvents(const QString& recorded) {
    QStringList events;
    const QRegularExpression line(
        QStringLiteral("^(press|release) (\\S+) \\S+ \\S+(?: char (.*))?$"),
        QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(recorded); it.hasNext();) {
        const auto match = it.next();
        const QString sign =
            match.captured(1) == u"press" ? QStringLiteral("+") : QStringLiteral("-");
        events << sign + (match.captured(3).isEmpty() ? match.captured(2) : match.captured(3));
    }
    return events;
}

// The characters of the recorded key presses, in order (keys without one, such as Shift, add
// nothing).
QString typedCharacters(const QString& recorded) {
    QString text;
    const QRegularExpression press(QStringLiteral("^press \\S+ \\S+ \\S+ char (.*)$"),
                                   QRegularExpression::MultilineOption);
    for (auto it = press.globalMatch(recorded); it.hasNext();) {
        text += it.next().captured(1);
    }
    return text;
}

class CompanionDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run inside with-xvfb.sh";
        environment = scratchEnvironment(home, true);
        recorder.setProgram(QStringLiteral(KOVA_KEY_RECORDER_PATH));
        recorder.setArguments({QStringLiteral("120")});
        recorder.setProcessEnvironment(environment);
        recorder.start();
        ASSERT_TRUE(recorder.waitForStarted(5000));
        ASSERT_TRUE(waitForRecorded(QStringLiteral("ready")));
    }

    void TearDown() override {
        recorder.terminate();
        recorder.waitForFinished(5000);
    }

    bool waitForRecorded(const QString& text, int timeoutMs = 10000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!recorded.contains(text)) {
            if (deadline.hasExpired()) {
                return false;
            }
            recorder.waitForReadyRead(100);
            recorded += QString::fromUtf8(recorder.readAllStandardOutput());
        }
        return true;
    }

    QString homePath(const QString& relative) const { return home.path() + u'/' + relative; }

    QStringList loggedEvents() const {
        QStringList events;
        const QString log = readFile(
            homePath(QStringLiteral(".local/state/KOVAHubCompanion/KOVAHubCompanion.log")));
        for (const QString& line : log.split(u'\n', Qt::SkipEmptyParts)) {
            events << line.section(u' ', 1);
        }
        return events;
    }

    QTemporaryDir home;
    QProcessEnvironment environment;
    QProcess recorder;
    QString recorded;
};

TEST_F(CompanionDesktop, PhoneButtonsTypeOnTheDesktopAndAreLogged) {
    CompanionProcess companion(environment);
    ASSERT_TRUE(companion.start({QStringLiteral("--pairing-window"), QStringLiteral("600")}));
    const auto status =
        companion.waitForStatus([](const auto& s) { return s.port != 0 && s.code.size() == 6; });
    ASSERT_TRUE(status) << companion.output().toStdString();
    EXPECT_EQ(status->keysGoTo, QStringLiteral("X11 (XTEST)"));
    const auto phone = [&](QStringList command) {
        const auto run = companion.runPhone(addressed(status->port, std::move(command)));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
        return run;
    };
    phone({QStringLiteral("pair"), QStringLiteral("--code"), status->code});

    phone({QStringLiteral("press"), QStringLiteral("--keys"), QStringLiteral("cmd+shift+4")});
    phone({QStringLiteral("press"), QStringLiteral("--keys"), QStringLiteral("ctrl ctrl")});
    phone({QStringLiteral("press"), QStringLiteral("--keys"), QStringLiteral("volumeup")});
    phone({QStringLiteral("press"), QStringLiteral("--keys"), QStringLiteral("cmd+c")});
    const auto typed = phone({QStringLiteral("type"), QString::fromUtf8("日本語 text 😀")});
    EXPECT_TRUE(typed.out.contains(QString::fromUtf8("10 字を送信しました")))
        << typed.out.toStdString();
    phone({QStringLiteral("type"), QStringLiteral("hello")});
    const auto clock = companion.runPhone(addressed(
        status->port,
        {QStringLiteral("press"), QStringLiteral("--type"), QStringLiteral("clockPanel")}));
    EXPECT_EQ(clock.exitCode, 9);

    ASSERT_TRUE(waitForRecorded(QStringLiteral("char o\n"))) << recorded.toStdString();
    const QStringList expected = QString::fromUtf8(
                                     "+Control_L +Shift_L +4 -4 -Shift_L -Control_L "
                                     "+Control_L -Control_L +Control_L -Control_L "
                                     "+XF86AudioRaiseVolume -XF86AudioRaiseVolume "
                                     "+Control_L +c -c -Control_L")
                                     .split(u' ');
    QStringList events = keyEvents(recorded);
    ASSERT_GE(events.size(), expected.size()) << recorded.toStdString();
    EXPECT_EQ(events.mid(0, expected.size()), expected) << recorded.toStdString();

    // Typed characters: each pressed and released once, in order.
    QString text;
    for (const QString& event : events.mid(expected.size())) {
        if (event.startsWith(u'+')) {
            text += event.mid(1);
        }
    }
    EXPECT_EQ(text, QString::fromUtf8("日本語 text 😀hello"));

    EXPECT_EQ(
        loggedEvents(),
        (QStringList{
            QString::fromUtf8("execute keystroke cmd+shift+4 → ok"),
            QString::fromUtf8("execute keystroke ctrl ctrl → ok"),
            QString::fromUtf8("execute keystroke volumeup → ok"),
            QString::fromUtf8("execute keystroke cmd+c → ok"),
            QString::fromUtf8("typeText 10 字 → ok"), QString::fromUtf8("typeText 5 字 → ok"),
            QString::fromUtf8("execute clockPanel - → NG: この操作は iPhone 側で実行されます")}));
}

// One phone types a long text while another pings: typing runs on the companion's input
// thread, so every pong comes at once while the keys are still arriving, and the text arrives
// whole.
TEST_F(CompanionDesktop, TypingHoldsUpNoOtherPhone) {
    CompanionProcess companion(environment);
    ASSERT_TRUE(companion.start({QStringLiteral("--pairing-window"), QStringLiteral("600")}));
    const auto status =
        companion.waitForStatus([](const auto& s) { return s.port != 0 && s.code.size() == 6; });
    ASSERT_TRUE(status) << companion.output().toStdString();
    const auto paired = companion.runPhone(
        addressed(status->port, {QStringLiteral("pair"), QStringLiteral("--code"), status->code}));
    ASSERT_EQ(paired.exitCode, 0) << paired.err.toStdString();

    // The second phone pairs with the code drawn after the first one's pairing.
    const auto next = companion.waitForStatus(
        [&](const auto& s) { return s.code.size() == 6 && s.code != status->code; });
    ASSERT_TRUE(next);
    PhoneConnection connection;
    ASSERT_TRUE(connection.connectTo(QStringLiteral("127.0.0.1"), status->port, 5s));
    PhoneClient pinger(connection);
    PhoneIdentity identity = PhoneIdentity::fresh(QStringLiteral("Pinger"));
    ASSERT_TRUE(pinger.pair(identity, next->code, 10s).ok());

    QString text;
    const QString pattern = QString::fromUtf8("abc xyz 0123 かな ");
    while (text.size() < 2000) {
        text += pattern;
    }
    text.truncate(2000);
    QProcess typist;
    typist.setProcessEnvironment(environment);
    typist.start(QStringLiteral(KOVA_PHONE_PATH),
                 addressed(status->port, {QStringLiteral("type"), text}));
    ASSERT_TRUE(typist.waitForStarted(5000));
    ASSERT_TRUE(waitForRecorded(QStringLiteral(" char a\n"), 20000)) << recorded.toStdString();

    std::chrono::nanoseconds worst{0};
    for (int ping = 0; ping < 3; ++ping) {
        const auto pong = pinger.ping(5s);
        ASSERT_TRUE(pong.ok());
        worst = std::max(worst, pong.roundTrip);
        QThread::msleep(30);
    }
    EXPECT_NE(typist.state(), QProcess::NotRunning) << "the text was typed before the pings";
    EXPECT_LT(worst, 200ms) << "worst pong while typing: "
                            << std::chrono::duration<double, std::milli>(worst).count() << " ms";

    ASSERT_TRUE(typist.waitForFinished(60000));
    EXPECT_EQ(typist.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(typist.readAllStandardOutput())
                    .contains(QString::fromUtf8("2000 字を送信しました")));
    QDeadlineTimer deadline(20000);
    while (typedCharacters(recorded).size() < text.size() && !deadline.hasExpired()) {
        waitForRecorded(QStringLiteral("never printed"), 100);
    }
    EXPECT_EQ(typedCharacters(recorded), text);
}

TEST_F(CompanionDesktop, LaunchesDesktopFilesAndOpensFilesWithTheirDefaultHandler) {
    const QString marker = homePath(QStringLiteral("marker.txt"));
    const QString opened = homePath(QStringLiteral("opened.txt"));
    ASSERT_TRUE(writeFile(homePath(QStringLiteral("bin/launched.sh")),
                          "#!/bin/sh\necho launched > '" + marker.toUtf8() + "'\n", true));
    ASSERT_TRUE(writeFile(homePath(QStringLiteral("bin/opener.sh")),
                          "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.toUtf8() + "'\n", true));
    ASSERT_TRUE(writeFile(homePath(QStringLiteral(".local/share/applications/kova-marker.desktop")),
                          "[Desktop Entry]\nType=Application\nName=Marker\nExec=" +
                              homePath(QStringLiteral("bin/launched.sh")).toUtf8() + "\n"));
    ASSERT_TRUE(
        writeFile(homePath(QStringLiteral(".local/share/applications/kova-opener.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Opener\nMimeType=text/plain;\nExec=" +
                      homePath(QStringLiteral("bin/opener.sh")).toUtf8() + " %f\n"));
    ASSERT_TRUE(writeFile(homePath(QStringLiteral(".config/mimeapps.list")),
                          "[Default Applications]\ntext/plain=kova-opener.desktop\n"));
    ASSERT_TRUE(writeFile(homePath(QStringLiteral("note.txt")), "a note\n"));

    CompanionProcess companion(environment);
    ASSERT_TRUE(companion.start({QStringLiteral("--pairing-window"), QStringLiteral("600")}));
    const auto status =
        companion.waitForStatus([](const auto& s) { return s.port != 0 && s.code.size() == 6; });
    ASSERT_TRUE(status);
    ASSERT_EQ(companion
                  .runPhone(addressed(status->port, {QStringLiteral("pair"),
                                                     QStringLiteral("--code"), status->code}))
                  .exitCode,
              0);

    const auto launch = companion.runPhone(addressed(
        status->port,
        {QStringLiteral("press"), QStringLiteral("--app"), QStringLiteral("kova-marker")}));
    EXPECT_EQ(launch.exitCode, 0) << launch.out.toStdString() << launch.err.toStdString();
    const auto unknown = companion.runPhone(
        addressed(status->port,
                  {QStringLiteral("press"), QStringLiteral("--app"), QStringLiteral("kova-none")}));
    EXPECT_EQ(unknown.exitCode, 9);
    EXPECT_TRUE(unknown.out.contains(QString::fromUtf8("アプリが見つかりません（kova-none）")));

    const auto open = companion.runPhone(addressed(
        status->port,
        {QStringLiteral("press"), QStringLiteral("--url"), QStringLiteral("~/note.txt")}));
    EXPECT_EQ(open.exitCode, 0) << open.out.toStdString() << open.err.toStdString();
    const auto missing = companion.runPhone(addressed(
        status->port,
        {QStringLiteral("press"), QStringLiteral("--url"), QStringLiteral("~/missing.txt")}));
    EXPECT_TRUE(
        missing.out.contains(QString::fromUtf8("ファイルが見つかりません（~/missing.txt）")));

    QDeadlineTimer deadline(10000);
    while ((readFile(marker).isEmpty() || readFile(opened).isEmpty()) && !deadline.hasExpired()) {
        QThread::msleep(50);
    }
    EXPECT_EQ(readFile(marker).trimmed(), QStringLiteral("launched"));
    EXPECT_EQ(readFile(opened), homePath(QStringLiteral("note.txt")));
}

}  // namespace
}  // namespace kova
