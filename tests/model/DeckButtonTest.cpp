#include <gtest/gtest.h>

#include "model/DeckButton.h"
#include "model/JsonObjectReader.h"

namespace kova {
namespace {

constexpr auto minimalButton =
    R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","type":"keystroke","label":"Copy","symbol":"doc.on.doc"})";

DeckButton readButton(const char* text) {
    return DeckButton::fromJson(parseJson(QByteArrayView(text)));
}

std::string writeButton(const DeckButton& button) {
    return button.toJson().dump();
}

TEST(DeckButton, MinimalButtonReadsWithEveryOptionalAbsentAndWritesBackFourKeys) {
    const DeckButton button = readButton(minimalButton);
    EXPECT_EQ(button.type, HubActionType::keystroke);
    EXPECT_EQ(button.label, QStringLiteral("Copy"));
    EXPECT_FALSE(button.bundleId || button.keys || button.shortcutName || button.url ||
                 button.scheme || button.variant || button.panelFace || button.panelSeconds ||
                 button.panelDate || button.scriptPath || button.schedule);
    EXPECT_EQ(writeButton(button), minimalButton);
}

TEST(DeckButton, EveryFieldIsWrittenInDeclarationOrder) {
    DeckButton button;
    button.id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    button.type = HubActionType::runScript;
    button.label = QStringLiteral("バックアップ");
    button.symbol = QStringLiteral("terminal");
    button.bundleId = QStringLiteral("b");
    button.keys = QStringLiteral("k");
    button.shortcutName = QStringLiteral("s");
    button.url = QStringLiteral("u");
    button.scheme = QStringLiteral("sc");
    button.variant = QStringLiteral("v");
    button.panelFace = QStringLiteral("f");
    button.panelSeconds = false;
    button.panelDate = QStringLiteral("d");
    button.scriptPath = QStringLiteral("/home/a/b.sh");
    button.schedule = QStringLiteral("daily@07:30");
    const std::string expected =
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","type":"runScript","label":"バックアップ",)"
        R"("symbol":"terminal","bundleId":"b","keys":"k","shortcutName":"s","url":"u",)"
        R"("scheme":"sc","variant":"v","panelFace":"f","panelSeconds":false,"panelDate":"d",)"
        R"("scriptPath":"/home/a/b.sh","schedule":"daily@07:30"})";
    EXPECT_EQ(writeButton(button), expected);
    EXPECT_EQ(readButton(expected.c_str()), button);
}

TEST(DeckButton, NullOptionalReadsAsAbsentAndIsNotWritten) {
    const DeckButton button = readButton(
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","type":"keystroke","label":"Copy",)"
        R"("symbol":"doc.on.doc","keys":null,"panelSeconds":null})");
    EXPECT_FALSE(button.keys);
    EXPECT_FALSE(button.panelSeconds);
    EXPECT_EQ(writeButton(button), minimalButton);
}

TEST(DeckButton, LowerCaseIdReadsAndIsWrittenUpperCase) {
    const DeckButton button = readButton(
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","type":"keystroke","label":"Copy","symbol":"doc.on.doc"})");
    EXPECT_EQ(writeButton(button), minimalButton);
}

TEST(DeckButton, UnknownKeyIsIgnoredAndGoneAfterWriting) {
    const DeckButton button = readButton(
        R"({"newerField":{"x":[1,2]},"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","type":"keystroke","label":"Copy","symbol":"doc.on.doc"})");
    EXPECT_EQ(writeButton(button), minimalButton);
}

TEST(DeckButton, PanelSecondsFalseAndAbsentAreDifferentValues) {
    DeckButton absent = readButton(minimalButton);
    DeckButton withFalse = absent;
    withFalse.panelSeconds = false;
    EXPECT_NE(absent, withFalse);
    EXPECT_NE(writeButton(withFalse).find(R"("panelSeconds":false)"), std::string::npos);
}

TEST(DeckButton, ButtonsDifferingOnlyInIdCompareUnequal) {
    DeckButton a = readButton(minimalButton);
    DeckButton b = a;
    EXPECT_EQ(a, b);
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
}

struct BadButton {
    const char* name;
    const char* json;
};

class DeckButtonRejects : public ::testing::TestWithParam<BadButton> {};

TEST_P(DeckButtonRejects, TheWholeRead) {
    EXPECT_THROW(readButton(GetParam().json), JsonError);
}

#define ID R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E")"
INSTANTIATE_TEST_SUITE_P(
    Cases, DeckButtonRejects,
    ::testing::Values(
        BadButton{"notAnObject", R"(["id"])"},
        BadButton{"missingId", R"({"type":"keystroke","label":"a","symbol":"b"})"},
        BadButton{"nullId", R"({"id":null,"type":"keystroke","label":"a","symbol":"b"})"},
        BadButton{"idNumber", R"({"id":5,"type":"keystroke","label":"a","symbol":"b"})"},
        BadButton{
            "idWithBraces",
            R"({"id":"{0F8FAD5B-D9CB-469F-A165-70867728950E}","type":"keystroke","label":"a","symbol":"b"})"},
        BadButton{
            "idWithoutHyphens",
            R"({"id":"0F8FAD5BD9CB469FA16570867728950E","type":"keystroke","label":"a","symbol":"b"})"},
        BadButton{
            "idNotHex",
            R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950G","type":"keystroke","label":"a","symbol":"b"})"},
        BadButton{
            "idHyphenMoved",
            R"({"id":"0F8FAD5BD-9CB-469F-A165-70867728950E","type":"keystroke","label":"a","symbol":"b"})"},
        BadButton{"typeLowerCase", "{" ID R"(,"type":"launchapp","label":"a","symbol":"b"})"},
        BadButton{"typeUnknown", "{" ID R"(,"type":"sleep","label":"a","symbol":"b"})"},
        BadButton{"typeMissing", "{" ID R"(,"label":"a","symbol":"b"})"},
        BadButton{"labelNumber", "{" ID R"(,"type":"keystroke","label":1,"symbol":"b"})"},
        BadButton{"symbolMissing", "{" ID R"(,"type":"keystroke","label":"a"})"},
        BadButton{"symbolNull", "{" ID R"(,"type":"keystroke","label":"a","symbol":null})"},
        BadButton{"keysNumber", "{" ID R"(,"type":"keystroke","label":"a","symbol":"b","keys":7})"},
        BadButton{"urlArray", "{" ID R"(,"type":"openURL","label":"a","symbol":"b","url":[]})"},
        BadButton{"panelSecondsText",
                  "{" ID R"(,"type":"clockPanel","label":"a","symbol":"b","panelSeconds":"true"})"},
        BadButton{"panelSecondsNumber",
                  "{" ID R"(,"type":"clockPanel","label":"a","symbol":"b","panelSeconds":1})"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef ID

}  // namespace
}  // namespace kova
