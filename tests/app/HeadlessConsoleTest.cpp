// The console's questions, answered as a user at a terminal would: lines on its input.
#include <unistd.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include "app/HeadlessConsole.h"
#include "client/PhoneConnection.h"
#include "hub/HubListener.h"
#include "hub/PairedDevices.h"
#include "protocol/HubCrypto.h"
#include "support/EventLoopWait.h"
#include "support/MemoryCredentialStore.h"
#include "support/PhonePairing.h"
#include "support/QtPrinters.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

class HeadlessConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(input), 0);
        HubServices services;
        services.pairedDevices = &paired;
        services.address = QHostAddress::LocalHost;
        listener = std::make_unique<HubListener>(services);
        listener->init();
        HeadlessConsole::Setup setup;
        setup.listener = listener.get();
        setup.tokenStore = QStringLiteral("memory");
        setup.inputDescriptor = input[0];
        setup.inputIsTerminal = true;
        console = std::make_unique<HeadlessConsole>(setup, out);
    }

    void TearDown() override {
        console.reset();
        ::close(input[0]);
        ::close(input[1]);
    }

    void type(const char* line) {
        ASSERT_EQ(::write(input[1], line, std::strlen(line)),
                  static_cast<ssize_t>(std::strlen(line)));
    }

    // A stranger that typed the right code, waiting for the answer.
    PhoneConnection& submitCorrectCode() {
        phone.connectTo(QStringLiteral("127.0.0.1"), listener->port(), 5s);
        helloAndSubmitCode(phone, listener->pairingCode(), QStringLiteral("A"),
                           QStringLiteral("Aya"));
        EXPECT_TRUE(waitUntil([&] { return listener->hasPendingPairing(); }));
        return phone;
    }

    int input[2] = {-1, -1};
    QTemporaryDir directory;
    MemoryCredentialStore tokens;
    QSettings settings{directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    PairedDevices paired{tokens, settings};
    std::unique_ptr<HubListener> listener;
    QString printed;
    QTextStream out{&printed};
    std::unique_ptr<HeadlessConsole> console;
    PhoneConnection phone;
};

TEST_F(HeadlessConsoleTest, AsksBeforeANewPhonePairsAndYesPairsIt) {
    submitCorrectCode();
    EXPECT_TRUE(printed.contains(
        QStringLiteral("「Aya」がペアリングを求めています。許可しますか？ [y/N]")));
    type("y\n");
    const auto reply = phone.receive(5s);
    ASSERT_TRUE(reply.message);
    EXPECT_EQ(reply.message->kind, HubMessageKind::paired);
    EXPECT_EQ(listener->pairedDeviceNames(), QStringList{QStringLiteral("Aya")});
}

TEST_F(HeadlessConsoleTest, AnythingButYesRefuses) {
    const QString code = listener->pairingCode();
    submitCorrectCode();
    type("\n");
    const auto reply = phone.receive(5s);
    ASSERT_TRUE(reply.message);
    EXPECT_EQ(reply.message->message, QStringLiteral("ペアリングが拒否されました"));
    EXPECT_NE(listener->pairingCode(), code);
    EXPECT_TRUE(listener->pairedDeviceNames().isEmpty());
}

TEST_F(HeadlessConsoleTest, PrintsTheCodeInTwoGroupsAndTheStatusAgainOnChange) {
    ASSERT_TRUE(waitUntil([&] { return printed.contains(QStringLiteral("ペアリングコード")); }));
    const QString code = listener->pairingCode();
    EXPECT_TRUE(printed.contains(code.left(3) + u' ' + code.right(3)));
    type("code\n");
    ASSERT_TRUE(waitUntil([&] {
        const QString now = listener->pairingCode();
        return now != code && printed.contains(now.left(3) + u' ' + now.right(3));
    }));
    EXPECT_TRUE(printed.contains(QStringLiteral("接続中の iPhone: なし")));
}

TEST_F(HeadlessConsoleTest, ForgetAsksFirst) {
    ASSERT_TRUE(paired.writeNames({{QStringLiteral("A"), QStringLiteral("Aya")}}));
    type("forget\n");
    ASSERT_TRUE(waitUntil(
        [&] { return printed.contains(QStringLiteral("すべてのペアリングを解除しますか？")); }));
    type("no\n");
    runEventLoopFor(50ms);
    EXPECT_FALSE(paired.readNames().isEmpty());
    type("forget\ny\n");
    EXPECT_TRUE(waitUntil([&] { return paired.readNames().isEmpty(); }));
}

}  // namespace
}  // namespace kova
