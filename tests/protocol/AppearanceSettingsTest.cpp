#include <gtest/gtest.h>

#include "protocol/AppInfo.h"
#include "protocol/AppearanceSettings.h"
#include "protocol/FileEntry.h"

namespace kova {
namespace {

AppearanceSettings readAppearance(const char* text) {
    return AppearanceSettings::fromJson(parseJson(QByteArrayView(text)));
}

TEST(AppearanceSettings, ReadsAndWritesTheSixKeysInTableOrder) {
    const char* text =
        R"({"keepAwake":false,"buttonSizeRaw":"large","showLabels":true,"surfaceRaw":"glass",)"
        R"("wallpaperRaw":"washi","themeRaw":"cream","extra":1})";
    const AppearanceSettings settings = readAppearance(text);
    EXPECT_EQ(settings.themeRaw, QStringLiteral("cream"));
    EXPECT_TRUE(settings.showLabels);
    EXPECT_EQ(settings.toJson().dump(),
              R"({"themeRaw":"cream","wallpaperRaw":"washi","surfaceRaw":"glass",)"
              R"("buttonSizeRaw":"large","showLabels":true,"keepAwake":false})");
}

TEST(AppearanceSettings, UnknownThemeTextIsKeptUnchanged) {
    const AppearanceSettings settings =
        readAppearance(R"({"themeRaw":"midnightNeon","wallpaperRaw":"none","surfaceRaw":"solid",)"
                       R"("buttonSizeRaw":"small","showLabels":false,"keepAwake":true})");
    EXPECT_EQ(settings.themeRaw, QStringLiteral("midnightNeon"));
    EXPECT_NE(settings.toJson().dump().find(R"("themeRaw":"midnightNeon")"), std::string::npos);
}

TEST(AppearanceSettings, EveryKeyIsRequiredAndTyped) {
    const char* cases[] = {
        R"({"themeRaw":"cream","wallpaperRaw":"washi","surfaceRaw":"glass","buttonSizeRaw":"large","showLabels":true})",
        R"({"themeRaw":"cream","wallpaperRaw":"washi","surfaceRaw":"glass","buttonSizeRaw":"large","showLabels":true,"keepAwake":null})",
        R"({"themeRaw":"cream","wallpaperRaw":"washi","surfaceRaw":"glass","buttonSizeRaw":"large","showLabels":1,"keepAwake":false})",
        R"({"themeRaw":3,"wallpaperRaw":"washi","surfaceRaw":"glass","buttonSizeRaw":"large","showLabels":true,"keepAwake":false})",
        R"({"wallpaperRaw":"washi","surfaceRaw":"glass","buttonSizeRaw":"large","showLabels":true,"keepAwake":false})",
        R"("cream")",
    };
    for (const char* text : cases) {
        EXPECT_THROW(readAppearance(text), JsonError) << text;
    }
}

TEST(AppearanceSettings, RecordsDifferingOnlyInShowLabelsAreUnequal) {
    AppearanceSettings a{QStringLiteral("cream"),
                         QStringLiteral("washi"),
                         QStringLiteral("glass"),
                         QStringLiteral("large"),
                         true,
                         false};
    AppearanceSettings b = a;
    EXPECT_EQ(a, b);
    b.showLabels = false;
    EXPECT_NE(a, b);
}

TEST(SmallRecords, AppInfoAndFileEntryRequireEveryKey) {
    EXPECT_EQ(AppInfo::fromJson(parseJson(QByteArrayView(R"({"name":"n","bundleId":"b"})"))),
              (AppInfo{QStringLiteral("b"), QStringLiteral("n")}));
    EXPECT_THROW(AppInfo::fromJson(parseJson(QByteArrayView(R"({"bundleId":"b","name":null})"))),
                 JsonError);
    EXPECT_EQ(FileEntry{}.toJson().dump(), R"({"name":"","path":"","isDirectory":false})");
    EXPECT_THROW(FileEntry::fromJson(parseJson(QByteArrayView(R"({"name":"a","path":"/a"})"))),
                 JsonError);
    EXPECT_THROW(FileEntry::fromJson(
                     parseJson(QByteArrayView(R"({"name":"a","path":7,"isDirectory":true})"))),
                 JsonError);
}

}  // namespace
}  // namespace kova
