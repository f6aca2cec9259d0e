// The built kovahub-companion started without --headless, in a scratch home: on a real X
// display (a fresh Xvfb, which has no system tray) it opens the panel as a window and serves
// phones; on a display that does not open it runs headless in the terminal instead.
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "client/PhoneConnection.h"
#include "protocol/HubMessage.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

QProcessEnvironment scratchHome(const QTemporaryDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"),
                       home.filePath(QStringLiteral(".local/state")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // No Secret Service here: the token store falls back to its file after its timeout.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

quint16 freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// xdotool's output for `arguments`, or empty when it fails.
QString xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(5000) || tool.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The id of the window named `title`, waiting for it up to `timeout`.
QString waitForWindow(const QString& title, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        const QString ids =
            xdotool({QStringLiteral("search"), QStringLiteral("--name"), u'^' + title + u'$'});
        if (!ids.isEmpty()) {
            return ids.split(u'\n').front();
        }
        QThread::msleep(100);
    }
    return {};
}

int terminate(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(DesktopStart, OnAnXDisplayWithoutATrayThePanelOpensAsAWindow) {
    if (qEnvironmentVariableIsEmpty("KOVA_FIXTURE_XVFB")) {
        GTEST_SKIP() << "runs inside with-xvfb.sh";
    }
    QTemporaryDir home;
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    QProcess companion;
    companion.setProcessEnvironment(scratchHome(home));
    companion.start(QStringLiteral(KOVA_COMPANION_PATH),
                    {QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(companion.waitForStarted());

    const QString window = waitForWindow(QStringLiteral("KOVA.HUB Companion"), 20s);
    ASSERT_FALSE(window.isEmpty()) << companion.readAllStandardError().toStdString();
    const QString geometry = xdotool({QStringLiteral("getwindowgeometry"), window});
    EXPECT_TRUE(geometry.contains(QStringLiteral("Geometry: 300x"))) << geometry.toStdString();
    // Nothing is printed for the terminal: the panel is the surface.
    EXPECT_FALSE(companion.readAllStandardOutput().contains("Commands:"));

    // It serves phones: a new phone is asked for the code.
    PhoneConnection phone;
    ASSERT_TRUE(phone.connectTo(QStringLiteral("127.0.0.1"), port, 5s));
    HubMessage hello = HubMessage::make(HubMessageKind::hello);
    hello.deviceID = QStringLiteral("id-x");
    hello.deviceName = QStringLiteral("X");
    phone.send(hello);
    EXPECT_TRUE(phone.receivePayload(5s).has_value());
    phone.close();

    EXPECT_EQ(terminate(companion), 0);
}

TEST(HeadlessFallback, ADisplayThatDoesNotOpenLeavesTheCompanionInTheTerminal) {
    QTemporaryDir home;
    QProcessEnvironment environment = scratchHome(home);
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4711"));
    QProcess companion;
    companion.setProcessEnvironment(environment);
    companion.start(QStringLiteral(KOVA_COMPANION_PATH), QStringList{});
    ASSERT_TRUE(companion.waitForStarted());
    QByteArray output;
    QDeadlineTimer deadline(20s);
    while (!output.contains("Commands:") && !deadline.hasExpired() &&
           companion.state() == QProcess::Running) {
        companion.waitForReadyRead(200);
        output += companion.readAllStandardOutput();
    }
    EXPECT_TRUE(output.contains(QString::fromUtf8("ペアリングコード: ").toUtf8()))
        << output.toStdString() << companion.readAllStandardError().toStdString();
    EXPECT_EQ(terminate(companion), 0);
}

}  // namespace
}  // namespace kova
