// The launch-at-login entry as the desktop reads it: GIO loads it and starts the program it
// names, whatever characters the program's path holds.
#include <gio/gdesktopappinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/AutostartEntry.h"
#include "support/EventLoopWait.h"

namespace kova {
namespace {

// A program at `path` that writes its own path into `record` when it runs.
bool writeRecordingProgram(const QString& path, const QString& record) {
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return false;
    }
    QFile program(path);
    if (!program.open(QIODevice::WriteOnly)) {
        return false;
    }
    QString quotedRecord = record;
    quotedRecord.replace(u'\'', QStringLiteral("'\\''"));
    program.write("#!/bin/sh\nprintf '%s' \"$0\" > '" + quotedRecord.toUtf8() + "'\n");
    program.close();
    return program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(AutostartEntry, TheDesktopStartsTheProgramWhateverItsPathHolds) {
    for (const char* folder : {"plain", "with spaces", "odd $HOME \"q\" `b` back\\slash"}) {
        QTemporaryDir scratch;
        const QString program =
            scratch.filePath(QString::fromUtf8(folder) + QStringLiteral("/kovahub-companion"));
        const QString record = scratch.filePath(QStringLiteral("ran"));
        ASSERT_TRUE(writeRecordingProgram(program, record)) << folder;
        AutostartEntry entry(scratch.filePath(QStringLiteral("autostart")), program);
        ASSERT_TRUE(entry.setEnabled(true)) << folder;
        EXPECT_TRUE(entry.isEnabled());

        GDesktopAppInfo* info =
            g_desktop_app_info_new_from_filename(QFile::encodeName(entry.filePath()).constData());
        ASSERT_NE(info, nullptr) << folder << entry.contents().toStdString();
        GError* error = nullptr;
        EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error)) << folder;
        if (error != nullptr) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
        g_object_unref(info);
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(record).size() > 0; })) << folder;
        QFile ran(record);
        ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(ran.readAll()), program) << folder;
    }
}

// A literal percent sign is written doubled, as field codes start with one. (GIO checks that
// the program exists before it undoubles them, so such a path still cannot start there.)
TEST(AutostartEntry, DoublesAPercentSignInTheProgramPath) {
    QTemporaryDir scratch;
    AutostartEntry entry(scratch.path(), QStringLiteral("/opt/100%/kovahub-companion"));
    EXPECT_TRUE(entry.contents().contains("\nExec=/opt/100%%/kovahub-companion\n"));
}

TEST(AutostartEntry, CountsAsEnabledOnlyWhenNeitherHiddenNorSwitchedOff) {
    const std::pair<const char*, bool> cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=kova\n", true},
        {"[Desktop Entry]\nType=Application\nExec=kova\nHidden=true\n", false},
        {"[Desktop Entry]\nType=Application\nExec=kova\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nType=Application\nExec=kova\nX-GNOME-Autostart-enabled=true\n", true},
        {"not a key file", false},
    };
    QTemporaryDir scratch;
    AutostartEntry entry(scratch.path(), QStringLiteral("kova"));
    EXPECT_FALSE(entry.isEnabled());
    for (const auto& [text, enabled] : cases) {
        QFile file(entry.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_EQ(entry.isEnabled(), enabled) << text;
    }
}

TEST(AutostartEntry, RemovingIsDoneAlsoWhenThereIsNoEntry) {
    QTemporaryDir scratch;
    AutostartEntry entry(scratch.filePath(QStringLiteral("autostart")), QStringLiteral("kova"));
    EXPECT_TRUE(entry.setEnabled(false));
    ASSERT_TRUE(entry.setEnabled(true));
    EXPECT_TRUE(entry.setEnabled(false));
    EXPECT_FALSE(QFile::exists(entry.filePath()));
    EXPECT_FALSE(entry.isEnabled());
}

TEST(AutostartEntry, WritingFailsWhereTheFolderCannotBe) {
    QTemporaryDir scratch;
    QFile blocker(scratch.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AutostartEntry entry(blocker.fileName(), QStringLiteral("kova"));
    EXPECT_FALSE(entry.setEnabled(true));
    EXPECT_FALSE(entry.isEnabled());
}

TEST(AutostartEntry, LivesInTheAutostartFolderOfTheUsersConfiguration) {
    QTemporaryDir scratch;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", scratch.path().toUtf8());
    EXPECT_EQ(AutostartEntry::defaultDirectory(), scratch.path() + QStringLiteral("/autostart"));
    EXPECT_EQ(AutostartEntry(AutostartEntry::defaultDirectory(), QStringLiteral("kova")).filePath(),
              scratch.path() + QStringLiteral("/autostart/kovahub-companion.desktop"));
    if (saved.isEmpty()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", saved);
    }
}

}  // namespace
}  // namespace kova
