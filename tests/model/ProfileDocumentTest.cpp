#include <gtest/gtest.h>

#include "model/ProfileDocument.h"

namespace kova {
namespace {

constexpr auto sampleDocument =
    R"({"version":3,"profiles":[)"
    R"({"id":"11111111-1111-1111-1111-111111111111","name":"Home","pages":[)"
    R"({"id":"22222222-2222-2222-2222-222222222222","name":"1","buttons":[)"
    R"({"id":"33333333-3333-3333-3333-333333333333","type":"launchApp","label":"Files","symbol":"folder","bundleId":"org.gnome.Nautilus"},)"
    R"({"id":"44444444-4444-4444-4444-444444444444","type":"keystroke","label":"Copy","symbol":"doc.on.doc","keys":"cmd+c"}]},)"
    R"({"id":"55555555-5555-5555-5555-555555555555","name":"empty","buttons":[]}],)"
    R"("appBundleId":"org.gnome.Nautilus","symbol":"house"},)"
    R"({"id":"66666666-6666-6666-6666-666666666666","name":"Blank","pages":[]}],)"
    R"("activeProfileIndex":1})";

TEST(ProfileDocument, RoundTripKeepsEveryValueAndTheKeyOrder) {
    const ProfileDocument document = ProfileDocument::fromJsonText(QByteArrayView(sampleDocument));
    EXPECT_EQ(document.version, 3);
    ASSERT_EQ(document.profiles.size(), 2);
    EXPECT_EQ(document.profiles[0].pages.size(), 2);
    EXPECT_TRUE(document.profiles[0].pages[1].buttons.isEmpty());
    EXPECT_TRUE(document.profiles[1].pages.isEmpty());
    EXPECT_FALSE(document.profiles[1].symbol);
    EXPECT_EQ(document.activeProfileIndex, 1);
    EXPECT_EQ(document.toJson().dump(), sampleDocument);
}

TEST(ProfileDocument, ReadsWithoutActiveProfileIndexAndDoesNotWriteIt) {
    const auto document =
        ProfileDocument::fromJsonText(QByteArrayView(R"({"version":1,"profiles":[]})"));
    EXPECT_FALSE(document.activeProfileIndex);
    EXPECT_EQ(document.toJson().dump(), R"({"version":1,"profiles":[]})");
}

TEST(ProfileDocument, OutOfRangeActiveIndexAndForeignVersionArePreserved) {
    const auto document = ProfileDocument::fromJsonText(
        QByteArrayView(R"({"version":-9,"profiles":[],"activeProfileIndex":42})"));
    EXPECT_EQ(document.toJson().dump(), R"({"version":-9,"profiles":[],"activeProfileIndex":42})");
}

TEST(ProfileDocument, IntegralNumberWrittenWithFractionIsAnInteger) {
    const auto document =
        ProfileDocument::fromJsonText(QByteArrayView(R"({"version":2.0,"profiles":[]})"));
    EXPECT_EQ(document.version, 2);
}

struct BadDocument {
    const char* name;
    const char* json;
};

class ProfileDocumentRejects : public ::testing::TestWithParam<BadDocument> {};

TEST_P(ProfileDocumentRejects, TheWholeDocument) {
    EXPECT_THROW(ProfileDocument::fromJsonText(QByteArrayView(GetParam().json)), JsonError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileDocumentRejects,
    ::testing::Values(
        BadDocument{"notJson", R"({"version":1,"profiles":[])"}, BadDocument{"emptyText", ""},
        BadDocument{"array", R"([])"}, BadDocument{"missingVersion", R"({"profiles":[]})"},
        BadDocument{"nullVersion", R"({"version":null,"profiles":[]})"},
        BadDocument{"textVersion", R"({"version":"1","profiles":[]})"},
        BadDocument{"fractionalVersion", R"({"version":1.5,"profiles":[]})"},
        BadDocument{"versionBeyondInt64", R"({"version":9223372036854775808,"profiles":[]})"},
        BadDocument{"missingProfiles", R"({"version":1})"},
        BadDocument{"profilesObject", R"({"version":1,"profiles":{}})"},
        BadDocument{"activeIndexText", R"({"version":1,"profiles":[],"activeProfileIndex":"0"})"},
        BadDocument{
            "profileWithoutPages",
            R"({"version":1,"profiles":[{"id":"11111111-1111-1111-1111-111111111111","name":"a"}]})"},
        BadDocument{
            "profileSymbolNumber",
            R"({"version":1,"profiles":[{"id":"11111111-1111-1111-1111-111111111111","name":"a","pages":[],"symbol":3}]})"},
        BadDocument{
            "pageWithoutButtons",
            R"({"version":1,"profiles":[{"id":"11111111-1111-1111-1111-111111111111","name":"a","pages":[{"id":"22222222-2222-2222-2222-222222222222","name":"p"}]}]})"},
        // One unknown action type deep inside rejects everything around it.
        BadDocument{
            "unknownTypeInSecondProfile",
            R"({"version":1,"profiles":[{"id":"11111111-1111-1111-1111-111111111111","name":"a","pages":[]},)"
            R"({"id":"11111111-1111-1111-1111-111111111112","name":"b","pages":[{"id":"22222222-2222-2222-2222-222222222222","name":"p","buttons":[)"
            R"({"id":"33333333-3333-3333-3333-333333333333","type":"teleport","label":"x","symbol":"y"}]}]}]})"},
        BadDocument{"invalidUtf8", "{\"version\":1,\"profiles\":[],\"x\":\"\xC3\x28\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileDocument, ExportTextIsPrettyWithSortedKeysAndReadsBack) {
    const auto document = ProfileDocument::fromJsonText(QByteArrayView(sampleDocument));
    const QByteArray text = document.toExportText();
    EXPECT_TRUE(text.startsWith("{\n  \"activeProfileIndex\": 1,\n  \"profiles\": ["));
    EXPECT_LT(text.indexOf("\"bundleId\""), text.indexOf("\"id\": \"33333333"));
    EXPECT_EQ(ProfileDocument::fromJsonText(text).toJson().dump(), sampleDocument);
}

TEST(ProfileDocument, AllButtonsFollowDocumentOrder) {
    const auto document = ProfileDocument::fromJsonText(QByteArrayView(sampleDocument));
    const auto buttons = document.allButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0].label, QStringLiteral("Files"));
    EXPECT_EQ(buttons[1].label, QStringLiteral("Copy"));
}

TEST(DeckRecords, EqualityCoversEveryField) {
    const auto document = ProfileDocument::fromJsonText(QByteArrayView(sampleDocument));
    DeckProfile profile = document.profiles[0];
    EXPECT_EQ(profile, document.profiles[0]);
    profile.appBundleId.reset();
    EXPECT_NE(profile, document.profiles[0]);

    DeckPage page = document.profiles[0].pages[0];
    page.buttons[1].keys = QStringLiteral("cmd+v");
    EXPECT_NE(page, document.profiles[0].pages[0]);
    page = document.profiles[0].pages[0];
    page.id = QUuid::createUuid();
    EXPECT_NE(page, document.profiles[0].pages[0]);
}

}  // namespace
}  // namespace kova
