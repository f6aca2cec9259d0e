// The launch-at-login entry as the desktop reads it: GIO loads it and starts the program it
// names with the options it names, whatever characters the program's path holds;
// desktop-file-validate finds nothing to say about it.
#include <gio/gdesktopappinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/AutostartEntry.h"
#include "support/EventLoopWait.h"

namespace kova {
namespace {

// A program at `path` that writes its own path and its arguments, one a line, into `record`
// when it runs.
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
    program.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + quotedRecord.toUtf8() + "'\n");
    program.close();
    return program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What GIO starts for the entry: the program's path and its arguments, one a line.
QString launchedBy(const AutostartEntry& entry, const QString& record) {
    GDesktopAppInfo* info =
        g_desktop_app_info_new_from_filename(QFile::encodeName(entry.filePath()).constData());
    if (info == nullptr) {
        ADD_FAILURE() << "GIO cannot load " << entry.contents().toStdString();
        return {};
    }
    GError* error = nullptr;
    if (!g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error)) {
        ADD_FAILURE() << (error != nullptr ? error->message : "the launch failed");
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    g_object_unref(info);
    if (!waitUntil([&] { return QFileInfo(record).size() > 0; })) {
        ADD_FAILURE() << "the program did not run";
        return {};
    }
    QFile ran(record);
    return ran.open(QIODevice::ReadOnly) ? QString::fromUtf8(ran.readAll()) : QString();
}

TEST(AutostartEntry, TheDesktopStartsTheProgramWhateverItsPathHolds) {
    const std::pair<const char*, quint16> cases[] = {
        {"plain", 0},
        {"with spaces", 40123},
        {"odd $HOME \"q\" `b` back\\slash 'a' ~ #1 ;&|<>*?()", 1},
        {"line\nbreak\rand\ttab", 2},
    };
    for (const auto& [folder, port] : cases) {
        QTemporaryDir scratch;
        const QString program =
            scratch.filePath(QString::fromUtf8(folder) + QStringLiteral("/kovahub-companion"));
        const QString record = scratch.filePath(QStringLiteral("ran"));
        ASSERT_TRUE(writeRecordingProgram(program, record)) << folder;
        AutostartEntry entry(scratch.filePath(QStringLiteral("autostart")), program, port);
        entry.setProgramSearchPath({});  // none installed: the entry starts this one
        ASSERT_TRUE(entry.setEnabled(true)) << folder;
        EXPECT_TRUE(entry.isEnabled());

        const QString expected =
            program + u'\n' + (port == 0 ? QString() : QStringLiteral("--port\n%1\n").arg(port));
        EXPECT_EQ(launchedBy(entry, record), expected) << folder;
    }
}

// The program a login starts, and its options: the installed one by name when there is one
// (also when this one runs from a build tree), else the running one by its path.
TEST(AutostartEntry, StartsTheInstalledProgramWithThePortItWasGiven) {
    QTemporaryDir scratch;
    const QString installedFolder = scratch.filePath(QStringLiteral("usr/bin"));
    const QString installed = installedFolder + QStringLiteral("/kovahub-companion");
    const QString built = scratch.filePath(QStringLiteral("src/build/kovahub-companion"));
    const QString unlisted = scratch.filePath(QStringLiteral("opt/KOVA HUB/kovahub-companion"));
    for (const QString& program : {installed, built, unlisted}) {
        ASSERT_TRUE(writeRecordingProgram(program, scratch.filePath(QStringLiteral("ran"))));
    }
    const QString emptyFolder = scratch.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(emptyFolder));
    struct Case {
        const char* what;
        QString running;
        QStringList searchPath;
        quint16 port;
        QString exec;
    };
    const Case cases[] = {
        {"installed, on the path",
         installed,
         {emptyFolder, installedFolder},
         0,
         QStringLiteral("kovahub-companion")},
        {"installed, with a port",
         installed,
         {installedFolder},
         40123,
         QStringLiteral("kovahub-companion --port 40123")},
        {"from a build tree, one installed",
         built,
         {installedFolder},
         40123,
         QStringLiteral("kovahub-companion --port 40123")},
        {"from a build tree, none installed", built, {emptyFolder}, 0, built},
        {"outside the path, none installed",
         unlisted,
         {emptyFolder},
         5,
         u'"' + unlisted + QStringLiteral("\" --port 5")},
        {"no path at all", built, {}, 65535, built + QStringLiteral(" --port 65535")},
    };
    for (const Case& test : cases) {
        AutostartEntry entry(scratch.path(), test.running, test.port);
        entry.setProgramSearchPath(test.searchPath);
        const QString text = QString::fromUtf8(entry.contents());
        EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + test.exec + u'\n'))
            << test.what << "\n"
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=kovahub-companion\n"))) << test.what;
        EXPECT_TRUE(text.contains(QStringLiteral("\nName[ja]=KOVA.HUB コンパニオン\n")))
            << test.what;
    }
}

// desktop-file-validate prints every error, warning and hint; it has none for the entry.
TEST(AutostartEntry, PassesDesktopFileValidate) {
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        if (qEnvironmentVariable("CI") == u"true") {
            FAIL() << "desktop-file-validate (desktop-file-utils) is not installed";
        }
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
    }
    QTemporaryDir scratch;
    const QString program = scratch.filePath(QStringLiteral("with space/kovahub-companion"));
    ASSERT_TRUE(writeRecordingProgram(program, scratch.filePath(QStringLiteral("ran"))));
    AutostartEntry entry(scratch.filePath(QStringLiteral("autostart")), program, 40123);
    entry.setProgramSearchPath({});
    ASSERT_TRUE(entry.setEnabled(true));
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {entry.filePath()});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(validate.readAll().toStdString(), "");
}

// A literal percent sign is written doubled, as field codes start with one. (GIO checks that
// the program exists before it undoubles them, so such a path still cannot start there.)
TEST(AutostartEntry, DoublesAPercentSignInTheProgramPath) {
    QTemporaryDir scratch;
    AutostartEntry entry(scratch.path(), QStringLiteral("/opt/100%/kovahub-companion"));
    entry.setProgramSearchPath({});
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
