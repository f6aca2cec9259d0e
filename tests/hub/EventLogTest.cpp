#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "hub/EventLog.h"
#include "support/QtPrinters.h"

namespace kova {
namespace {

class EventLogTest : public ::testing::Test {
  protected:
    void SetUp() override { qputenv("XDG_STATE_HOME", state.path().toUtf8()); }

    QStringList lines() const {
        QFile log(EventLog::path());
        EXPECT_TRUE(log.open(QIODevice::ReadOnly));
        return QString::fromUtf8(log.readAll()).split(u'\n');
    }

    QTemporaryDir state;
};

TEST_F(EventLogTest, LivesUnderTheStateFolderWhichIsMadePrivate) {
    EXPECT_EQ(EventLog::path(),
              state.path() + QStringLiteral("/KOVAHubCompanion/KOVAHubCompanion.log"));
    EventLog::append(QStringLiteral("first"));
    struct stat folder {};
    ASSERT_EQ(::stat(qPrintable(state.path() + QStringLiteral("/KOVAHubCompanion")), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(EventLogTest, FirstEntryCreatesTheFileAndLaterOnesAppendInOrder) {
    const QString before = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    EventLog::append(QStringLiteral("execute keystroke cmd+c → ok"));
    EventLog::append(QStringLiteral("typeText 5 字 → ok"));
    const QStringList all = lines();
    ASSERT_EQ(all.size(), 3);  // two lines, each ended by a line feed
    EXPECT_TRUE(all[2].isEmpty());
    const QRegularExpression stamp(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ) (.*)$"));
    const auto first = stamp.match(all[0]);
    ASSERT_TRUE(first.hasMatch()) << all[0].toStdString();
    EXPECT_GE(first.captured(1), before);
    EXPECT_EQ(first.captured(2), QStringLiteral("execute keystroke cmd+c → ok"));
    EXPECT_EQ(stamp.match(all[1]).captured(2), QStringLiteral("typeText 5 字 → ok"));
}

TEST_F(EventLogTest, DeletedFileIsStartedAgain) {
    EventLog::append(QStringLiteral("one"));
    ASSERT_TRUE(QFile::remove(EventLog::path()));
    EventLog::append(QStringLiteral("two"));
    EXPECT_EQ(lines().size(), 2);
}

TEST_F(EventLogTest, UnwritableLocationLosesTheEntryQuietly) {
    // The state folder is a file here, so no folder can be made under it.
    QFile blocker(state.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_STATE_HOME", blocker.fileName().toUtf8());
    EventLog::append(QStringLiteral("lost"));
    EXPECT_FALSE(QFileInfo::exists(EventLog::path()));
}

// A phone's text (a label, a "keys" text, a script or device name) is part of a line, never
// the start of another: what the log holds reads back as exactly one entry per event.
TEST_F(EventLogTest, HostileTextsStayOnTheirOwnLine) {
    const struct {
        QString text;
        QString written;
    } cases[] = {
        {QStringLiteral("typeText a\n2025-01-31T09:15:02Z execute keystroke cmd+q → ok"),
         QStringLiteral("typeText a\\n2025-01-31T09:15:02Z execute keystroke cmd+q → ok")},
        {QStringLiteral("keys one\ntwo"), QStringLiteral("keys one\\ntwo")},
        {QStringLiteral("keys one\r\ntwo"), QStringLiteral("keys one\\r\\ntwo")},
        {QStringLiteral("label \x1b[2J\x1b[31mred"),
         QStringLiteral("label \\u{1B}[2J\\u{1B}[31mred")},
        {QStringLiteral("name\ttab"), QStringLiteral("name\\ttab")},
        {QString::fromUtf8("script \u2028 and \u2029"),
         QStringLiteral("script \\u{2028} and \\u{2029}")},
        {QString::fromUtf8("next line \xc2\x85 delete \x7f"),
         QStringLiteral("next line \\u{85} delete \\u{7F}")},
        {QString(QChar(u'\0')) + QStringLiteral("nul"), QStringLiteral("\\u{0}nul")},
        {QStringLiteral("a\\nb (a backslash, then n)"),
         QStringLiteral("a\\\\nb (a backslash, then n)")},
        {QString::fromUtf8("Aya の iPhone 📱"), QString::fromUtf8("Aya の iPhone 📱")},
    };
    for (const auto& c : cases) {
        EventLog::append(c.text);
    }
    const QStringList all = lines();
    ASSERT_EQ(static_cast<size_t>(all.size()), std::size(cases) + 1);  // the last one ends too
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString& line = all[static_cast<qsizetype>(i)];
        EXPECT_EQ(line.mid(line.indexOf(u' ') + 1), cases[i].written) << line.toStdString();
    }
}

}  // namespace
}  // namespace kova
