#include <chrono>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/linux/GioWorkspace.h"
#include "support/EventLoopWait.h"
#include "support/QtPrinters.h"
#include "workspace/ScratchDesktop.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

// Long enough never to run out on a loaded machine; the waits end on the condition.
constexpr auto patience = 10s;

// What the completion of one call saw.
struct Answer {
    int calls = 0;
    bool onMainThread = false;
    std::optional<QString> error;
};

Workspace::Done recordInto(const std::shared_ptr<Answer>& answer) {
    return [answer](const std::optional<QString>& error) {
        ++answer->calls;
        answer->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        answer->error = error;
    };
}

// Runs `call` with a recording completion and waits for it. The completion must come later,
// as a task of its own on the main thread, exactly once.
template <typename Call>
std::optional<QString> answerOf(Call call) {
    auto answer = std::make_shared<Answer>();
    call(recordInto(answer));
    EXPECT_EQ(answer->calls, 0) << "the completion came before the call returned";
    EXPECT_TRUE(waitUntil([&] { return answer->calls > 0; }, patience)) << "no completion";
    QCoreApplication::processEvents();
    EXPECT_EQ(answer->calls, 1);
    EXPECT_TRUE(answer->onMainThread);
    return answer->error;
}

QString str(const char16_t* text) {
    return QString::fromUtf16(text);
}

// What a handler wrote once it ran; nothing when it did not run in time.
std::optional<QString> markerText(const QString& marker) {
    const QString path = scratch::markerPath(marker);
    if (!waitUntil([&] { return QFile::exists(path); }, patience)) {
        return std::nullopt;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? std::optional(QString::fromUtf8(file.readAll()))
                                          : std::nullopt;
}

QString makeFile(const QString& relative, const QByteArray& contents) {
    const QString path = QDir(scratch::root()).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return path;
}

class GioWorkspaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto* marker :
             {u"launched", scratch::fileMarker, scratch::folderMarker, scratch::urlMarker}) {
            QFile::remove(scratch::markerPath(str(marker)));
        }
    }

    GioWorkspace workspace;
};

TEST_F(GioWorkspaceTest, FindsAndLaunchesAnInstalledEntry) {
    const QString id = str(scratch::markerApp);
    ASSERT_TRUE(workspace.hasApplication(id));
    const auto error = answerOf([&](auto done) { workspace.launchApplication(id, done); });
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(markerText(QStringLiteral("launched")), QStringLiteral("launched"));
}

TEST_F(GioWorkspaceTest, KnowsNoApplicationForUnknownEmptyOrUnrunnableIds) {
    for (const auto* id :
         {u"kova-test-unknown", u"", u"kova-test-marker.desktop", scratch::missingProgramApp}) {
        SCOPED_TRACE(str(id).toStdString());
        EXPECT_FALSE(workspace.hasApplication(str(id)));
    }
}

// Each failure names what went wrong: the id, or the folder the system could not enter.
TEST_F(GioWorkspaceTest, LaunchFailuresReportAReadableMessage) {
    const struct {
        QString id;
        QString mentioned;
    } cases[] = {
        {QStringLiteral("kova-test-unknown"), QStringLiteral("\"kova-test-unknown\"")},
        {QString(), QStringLiteral("\"\"")},
        {str(scratch::missingProgramApp), str(scratch::missingProgramApp)},
        {str(scratch::missingFolderApp), scratch::missingFolder()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const auto error = answerOf([&](auto done) { workspace.launchApplication(c.id, done); });
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(c.mentioned)) << error->toStdString();
    }
}

TEST_F(GioWorkspaceTest, AnEntryRemovedAfterTheLookupFailsToLaunch) {
    const QString id = str(scratch::vanishingApp);
    // A repeated run reinstalls it; GIO's index catches up with the folder on its own.
    ASSERT_TRUE(waitUntil([&] { return workspace.hasApplication(id); }, patience));
    ASSERT_TRUE(QFile::remove(scratch::desktopFilePath(id)));
    const auto error = answerOf([&](auto done) { workspace.launchApplication(id, done); });
    scratch::installVanishingApp();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(id)) << error->toStdString();
}

// The handlers come from mimeapps.list in $XDG_CONFIG_HOME; names with spaces and non-ASCII
// letters reach them unchanged.
TEST_F(GioWorkspaceTest, OpensFilesFoldersAndAddressesWithTheirDefaultHandler) {
    const QString file = makeFile(QStringLiteral("Notes/Meeting notes ü.txt"), "agenda\n");
    const QString folder = QDir(scratch::root()).filePath(QStringLiteral("Folder with spaces"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QUrl address(QStringLiteral("https://example.invalid/path?q=a%20b"));
    const struct {
        QUrl target;
        QString marker;
        QString handed;
    } cases[] = {
        {QUrl::fromLocalFile(file), str(scratch::fileMarker), file},
        {QUrl::fromLocalFile(folder), str(scratch::folderMarker), folder},
        {address, str(scratch::urlMarker), QString::fromUtf8(address.toEncoded())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toString().toStdString());
        const auto error = answerOf([&](auto done) { workspace.open(c.target, done); });
        EXPECT_EQ(error, std::nullopt);
        EXPECT_EQ(markerText(c.marker), c.handed);
    }
}

TEST_F(GioWorkspaceTest, OpeningWithoutAHandlerFails) {
    const QString binary = makeFile(QStringLiteral("data.bin"), QByteArray("\x00\x01\x02\xff", 4));
    for (const QUrl& target :
         {QUrl(QStringLiteral("kova-test-unhandled:thing")), QUrl::fromLocalFile(binary), QUrl()}) {
        SCOPED_TRACE(target.toString().toStdString());
        const auto error = answerOf([&](auto done) { workspace.open(target, done); });
        ASSERT_TRUE(error.has_value());
        EXPECT_FALSE(error->isEmpty());
    }
}

}  // namespace
}  // namespace kova
