// kovahub-phone apps, icon, ls and get against the scripted server, as a user runs them.
#include <csignal>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "PairedTool.h"
#include "support/EventLoopWait.h"
#include "support/QtPrinters.h"

namespace kova {
namespace {

using Fault = PhoneTestServer::TransferFault;

constexpr int exitOk = 0;
constexpr int exitTimedOut = 7;
constexpr int exitRefused = 8;
constexpr int exitNoIcon = 10;

QJsonArray jsonArrayOf(const PhoneRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).array();
}

QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 31 + i / 256);
    }
    return bytes;
}

TEST(KovahubPhoneCatalog, AppsPrintsATableAlignedByDisplayWidthOrJson) {
    PairedTool tool;
    tool.server.setApps({{QStringLiteral("org.gnome.Nautilus"), QStringLiteral("ファイル")},
                         {QStringLiteral("jp.例え.アプリ"), QStringLiteral("エディタ")},
                         {QStringLiteral("a"), QStringLiteral("Zed")}});
    const PhoneRun table = tool.run({QStringLiteral("apps")});
    ASSERT_EQ(table.exitCode, exitOk) << table.err.toStdString();
    // The id column is 18 cells wide; "jp.例え.アプリ" takes 14 of them.
    EXPECT_EQ(table.out, QStringLiteral("org.gnome.Nautilus  ファイル\n"
                                        "jp.例え.アプリ      エディタ\n"
                                        "a                   Zed\n"));

    const PhoneRun json = tool.run({QStringLiteral("--json"), QStringLiteral("apps")});
    ASSERT_EQ(json.exitCode, exitOk) << json.err.toStdString();
    const QJsonArray apps = jsonArrayOf(json);
    ASSERT_EQ(apps.size(), 3);
    EXPECT_EQ(apps[1].toObject(),
              (QJsonObject{{QStringLiteral("bundleId"), QStringLiteral("jp.例え.アプリ")},
                           {QStringLiteral("name"), QStringLiteral("エディタ")}}));
}

struct IconCase {
    const char* name;
    const char* bundleId;
    bool serverSilent;
    int exitCode;
    const char* errorMentions;
};

void PrintTo(const IconCase& c, std::ostream* out) {
    *out << c.name;
}

class KovahubPhoneIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(KovahubPhoneIcon, SavesThePngWholeOrSaysWhyNot) {
    const IconCase& c = GetParam();
    PairedTool tool;
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + patterned(3000);
    tool.server.setIcon(QStringLiteral("org.gnome.Nautilus"), png);
    if (c.serverSilent) {
        tool.server.ignore(HubMessageKind::requestIcon);
    }
    const PhoneRun run =
        tool.run({QStringLiteral("--timeout"), QStringLiteral("0.5"), QStringLiteral("icon"),
                  QString::fromUtf8(c.bundleId), QStringLiteral("-o"), QStringLiteral("i.png")});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.errorMentions))) << run.err.toStdString();
    if (c.exitCode == exitOk) {
        EXPECT_EQ(tool.leftBehind(), QStringList{QStringLiteral("i.png")});
        EXPECT_EQ(tool.contentsOf(QStringLiteral("i.png")), png);
    } else {
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        EXPECT_EQ(tool.leftBehind(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KovahubPhoneIcon,
                         ::testing::Values(IconCase{"known", "org.gnome.Nautilus", false, exitOk,
                                                    ""},
                                           IconCase{"withoutIcon", "org.example.None", false,
                                                    exitNoIcon, "no icon for \"org.example.None\""},
                                           IconCase{"noAnswer", "org.gnome.Nautilus", true,
                                                    exitTimedOut, "sends none at all"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KovahubPhoneCatalog, LsPutsFoldersFirstInTheCompanionsOrderAndMarksThem) {
    PairedTool tool;
    tool.server.setListing(QStringLiteral("/h"),
                           {{QStringLiteral("b.txt"), QStringLiteral("/h/b.txt"), false},
                            {QStringLiteral("Music"), QStringLiteral("/h/Music"), true},
                            {QStringLiteral("a.txt"), QStringLiteral("/h/a.txt"), false},
                            {QStringLiteral("Art"), QStringLiteral("/h/Art"), true}});
    const PhoneRun text = tool.run({QStringLiteral("ls"), QStringLiteral("/h")});
    ASSERT_EQ(text.exitCode, exitOk) << text.err.toStdString();
    EXPECT_EQ(text.out, QStringLiteral("Music/\nArt/\nb.txt\na.txt\n"));

    const PhoneRun json =
        tool.run({QStringLiteral("--json"), QStringLiteral("ls"), QStringLiteral("/h")});
    const QJsonArray entries = jsonArrayOf(json);
    ASSERT_EQ(entries.size(), 4) << json.out.toStdString();
    EXPECT_EQ(entries[0].toObject(),
              (QJsonObject{{QStringLiteral("name"), QStringLiteral("Music")},
                           {QStringLiteral("path"), QStringLiteral("/h/Music")},
                           {QStringLiteral("isDirectory"), true}}));
    EXPECT_EQ(entries[3].toObject().value(u"name").toString(), QStringLiteral("a.txt"));
}

TEST(KovahubPhoneCatalog, LsWithoutPathShowsTheStartingFoldersWithTheirPaths) {
    PairedTool tool;
    tool.server.setListing(QString(),
                           {{QStringLiteral("ホーム"), QStringLiteral("/h"), true},
                            {QStringLiteral("書類"), QStringLiteral("/h/Documents"), true}});
    const PhoneRun run = tool.run({QStringLiteral("ls")});
    ASSERT_EQ(run.exitCode, exitOk) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("ホーム/  /h\n書類/    /h/Documents\n"));
}

TEST(KovahubPhoneCatalog, LsErrorReplyGoesToStandardErrorWithItsText) {
    PairedTool tool;
    const PhoneRun run = tool.run({QStringLiteral("ls"), QStringLiteral("/nowhere")});
    EXPECT_EQ(run.exitCode, exitRefused);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, QStringLiteral("kovahub-phone: refused by the companion: "
                                      "このフォルダは開けません\n"));
}

struct Transfer {
    const char* name;
    qsizetype size;
    Fault fault;
    int exitCode;
    const char* errorMentions;
};

void PrintTo(const Transfer& c, std::ostream* out) {
    *out << c.name;
}

class KovahubPhoneGet : public ::testing::TestWithParam<Transfer> {};

// The file appears, byte for byte, only when every chunk fit; any other end leaves nothing in
// the folder, neither a part of the file nor a temporary one.
TEST_P(KovahubPhoneGet, SavesTheFileOnlyWhenEveryChunkFits) {
    const Transfer& c = GetParam();
    PairedTool tool;
    const QByteArray bytes = patterned(std::max<qsizetype>(c.size, 0));
    if (c.size >= 0) {
        tool.server.setFile(QStringLiteral("/h/data.bin"), {bytes, 1024, c.fault});
    }
    const PhoneRun run = tool.run({QStringLiteral("--timeout"), QStringLiteral("0.5"),
                                   QStringLiteral("get"), QStringLiteral("/h/data.bin")});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.errorMentions))) << run.err.toStdString();
    if (c.exitCode == exitOk) {
        EXPECT_TRUE(run.err.isEmpty()) << "no progress bar off a terminal";
        EXPECT_EQ(tool.leftBehind(), QStringList{QStringLiteral("data.bin")});
        EXPECT_EQ(tool.contentsOf(QStringLiteral("data.bin")), bytes);
    } else {
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        EXPECT_EQ(tool.leftBehind(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KovahubPhoneGet,
    ::testing::Values(Transfer{"threeChunksTheLastOfOneByte", 2049, Fault::none, exitOk, ""},
                      Transfer{"oneShortChunk", 100, Fault::none, exitOk, ""},
                      Transfer{"emptyFile", 0, Fault::none, exitOk, ""},
                      Transfer{"refused", -1, Fault::none, exitRefused,
                               "refused by the companion: このファイルは転送できません"},
                      Transfer{"closedMidway", 4096, Fault::closeMidway, exitRefused,
                               "the companion closed the connection after 2048 of 4096 bytes"},
                      Transfer{"stalledMidway", 4096, Fault::stallMidway, exitTimedOut,
                               "no chunk within 0.5 s after 2048 of 4096 bytes"},
                      Transfer{"wrongOffset", 4096, Fault::wrongOffset, exitRefused,
                               "a chunk at offset 1025 where 1024 was due"},
                      Transfer{"otherTotal", 4096, Fault::otherTotal, exitRefused, "another file"},
                      Transfer{"otherPath", 4096, Fault::otherPath, exitRefused, "another file"},
                      Transfer{"lastChunkShort", 4096, Fault::shortLast, exitRefused,
                               "the last chunk came after 4095 of 4096 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KovahubPhoneCatalog, GetIntoAFolderReportsPathBytesSecondsAsJson) {
    PairedTool tool;
    const QByteArray bytes = patterned(5000);
    tool.server.setFile(QStringLiteral("/h/data.bin"), {bytes, 1024, Fault::none});
    ASSERT_TRUE(QDir(tool.work.path()).mkdir(QStringLiteral("into")));
    const PhoneRun run =
        tool.run({QStringLiteral("--json"), QStringLiteral("get"), QStringLiteral("/h/data.bin"),
                  QStringLiteral("-o"), QStringLiteral("into")});
    ASSERT_EQ(run.exitCode, exitOk) << run.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(report.value(u"path").toString(),
              tool.work.filePath(QStringLiteral("into/data.bin")));
    EXPECT_EQ(report.value(u"bytes").toInteger(), 5000);
    EXPECT_GT(report.value(u"seconds").toDouble(), 0.0) << run.out.toStdString();
    EXPECT_EQ(report.value(u"source").toString(), QStringLiteral("/h/data.bin-canonical"));
    EXPECT_EQ(tool.contentsOf(QStringLiteral("into/data.bin")), bytes);
}

TEST(KovahubPhoneCatalog, GetDrawsAProgressBarOnATerminal) {
    PairedTool tool;
    tool.server.setFile(QStringLiteral("/h/data.bin"), {patterned(300'000), 65'536, Fault::none});
    const PhoneRun run =
        tool.run({QStringLiteral("get"), QStringLiteral("/h/data.bin")}, {QString(), true});
    ASSERT_EQ(run.exitCode, exitOk) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(u'\r')) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("0.3 / 0.3 MiB 100 % "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("MiB/s"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("saved 300000 bytes to ")))
        << run.out.toStdString();
}

class KovahubPhoneGetInterrupted : public ::testing::TestWithParam<int> {};

TEST_P(KovahubPhoneGetInterrupted, LeavesNothingBehind) {
    PairedTool tool;
    tool.server.setFile(QStringLiteral("/h/data.bin"), {patterned(8192), 1024, Fault::stallMidway});
    PhoneProcess phone(tool.withEndpoint({QStringLiteral("--timeout"), QStringLiteral("30"),
                                          QStringLiteral("get"), QStringLiteral("/h/data.bin")}),
                       tool.config.path(), {tool.work.path(), false});
    ASSERT_TRUE(waitUntil([&] { return tool.server.chunksSent() == 4; }));
    ::kill(static_cast<pid_t>(phone.processId()), GetParam());
    const PhoneRun run = phone.finish();
    EXPECT_EQ(run.exitCode, 128 + GetParam()) << run.err.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("kovahub-phone: interrupted; nothing was saved\n"));
    EXPECT_EQ(tool.leftBehind(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, KovahubPhoneGetInterrupted, ::testing::Values(SIGINT, SIGTERM));

}  // namespace
}  // namespace kova
