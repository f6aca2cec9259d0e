#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/linux/ComputerName.h"

namespace kova {
namespace {

QString hostNameOrMac() {
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("Mac") : host;
}

TEST(ComputerName, ReadsThePrettyHostNameOfMachineInfo) {
    const struct {
        const char* contents;
        const char* expected;  // nullptr: the host name
    } cases[] = {
        {"PRETTY_HOSTNAME=Studio\n", "Studio"},
        {"PRETTY_HOSTNAME=\"Lennart's Laptop\"\n", "Lennart's Laptop"},
        {"PRETTY_HOSTNAME='B\xc3\xbcro \"Mac\"'\n", "B\xc3\xbcro \"Mac\""},
        {"PRETTY_HOSTNAME=Two\\ Words\n", "Two Words"},
        {"PRETTY_HOSTNAME=\"Say \\\"hi\\\" \\\\ \\$HOME \\n\"", "Say \"hi\" \\ $HOME \\n"},
        {"PRETTY_HOSTNAME='back\\slash'", "back\\slash"},
        {"PRETTY_HOSTNAME=\"first \\\nsecond\"", "first second"},
        {"PRETTY_HOSTNAME=\"across\nlines\"", "across\nlines"},
        {"PRETTY_HOSTNAME=trailing blanks   \t\n", "trailing blanks"},
        {"  PRETTY_HOSTNAME =  spaced\n", "spaced"},
        {"PRETTY_HOSTNAME=Windows\r\nCHASSIS=laptop\r\n", "Windows"},
        {"# PRETTY_HOSTNAME=comment\n; PRETTY_HOSTNAME=also\n\nCHASSIS=desktop\n"
         "PRETTY_HOSTNAME=Real\n",
         "Real"},
        {"PRETTY_HOSTNAME=First\nPRETTY_HOSTNAME=Last\n", "Last"},
        {"ICON_NAME=computer\nPRETTY_HOSTNAME_EXTRA=no\n", nullptr},
        {"PRETTY_HOSTNAME=\n", nullptr},
        {"PRETTY_HOSTNAME=\"\"\n", nullptr},
        {"", nullptr},
    };
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("machine-info"));
    for (const auto& example : cases) {
        SCOPED_TRACE(example.contents);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(example.contents);
        file.close();
        const QString expected =
            example.expected ? QString::fromUtf8(example.expected) : hostNameOrMac();
        EXPECT_EQ(computerName(path), expected);
    }
}

TEST(ComputerName, FallsBackToTheHostNameWithoutMachineInfo) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    EXPECT_EQ(computerName(directory.filePath(QStringLiteral("missing"))), hostNameOrMac());
}

}  // namespace
}  // namespace kova
