#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "protocol/HubMessage.h"

namespace kova {
namespace {

HubMessage decode(const char* text) {
    return HubMessage::fromJsonText(QByteArrayView(text));
}

std::string encode(const HubMessage& message) {
    return message.toJsonText().toStdString();
}

TEST(HubMessage, PingDecodesWithEveryOtherFieldAbsent) {
    const HubMessage ping = decode(R"({"kind":"ping","version":2})");
    EXPECT_EQ(ping.kind, HubMessageKind::ping);
    EXPECT_EQ(ping.version, 2);
    EXPECT_EQ(encode(ping), R"({"kind":"ping","version":2})");
}

TEST(HubMessage, VersionIsNotCheckedAndNullLeavesAFieldAbsent) {
    const HubMessage hello = decode(R"({"kind":"hello","version":7,"deviceName":null})");
    EXPECT_EQ(hello.kind, HubMessageKind::hello);
    EXPECT_EQ(hello.version, 7);
    EXPECT_FALSE(hello.deviceName);
}

TEST(HubMessage, UnknownTopLevelKeyIsIgnored) {
    const HubMessage hello = decode(
        R"({"kind":"hello","version":2,"deviceID":"A","futureField":{"deep":[null]},"deviceid":5})");
    EXPECT_EQ(hello.deviceID, QStringLiteral("A"));
}

TEST(HubMessage, NumbersAcceptedInEveryIntegralAndNumericForm) {
    const HubMessage chunk =
        decode(R"({"kind":"fileChunk","version":2.0,"offset":1e3,"totalSize":-1,"duration":3})");
    EXPECT_EQ(chunk.version, 2);
    EXPECT_EQ(chunk.offset, 1000);
    EXPECT_EQ(chunk.totalSize, -1);
    EXPECT_EQ(chunk.duration, 3.0);
}

struct Undecodable {
    const char* name;
    const char* json;
};

class HubMessageRejects : public ::testing::TestWithParam<Undecodable> {};

TEST_P(HubMessageRejects, TheWholeMessage) {
    EXPECT_THROW(decode(GetParam().json), JsonError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HubMessageRejects,
    ::testing::Values(
        Undecodable{"empty", ""}, Undecodable{"notJson", "{kind:ping}"},
        Undecodable{"array", R"([{"kind":"ping","version":2}])"},
        Undecodable{"trailingGarbage", R"({"kind":"ping","version":2}x)"},
        Undecodable{"noVersion", R"({"kind":"ping"})"},
        Undecodable{"nullVersion", R"({"kind":"ping","version":null})"},
        Undecodable{"textVersion", R"({"kind":"ping","version":"2"})"},
        Undecodable{"fractionalVersion", R"({"kind":"ping","version":2.5})"},
        Undecodable{"boolVersion", R"({"kind":"ping","version":true})"},
        Undecodable{"noKind", R"({"version":2})"},
        Undecodable{"nullKind", R"({"kind":null,"version":2})"},
        Undecodable{"numberKind", R"({"kind":9,"version":2})"},
        Undecodable{"kindInOtherCase", R"({"kind":"Ping","version":2})"},
        Undecodable{"kindAllLowerCase", R"({"kind":"authok","version":2})"},
        Undecodable{"kindNotListed", R"({"kind":"shutdown","version":2})"},
        Undecodable{"base64WithoutPadding", R"({"kind":"auth","version":2,"hmac":"AAA"})"},
        Undecodable{"base64BadCharacter", R"({"kind":"auth","version":2,"hmac":"AA!A"})"},
        Undecodable{"base64UrlAlphabet", R"({"kind":"auth","version":2,"hmac":"-_8="})"},
        Undecodable{"base64LineBreak", R"({"kind":"auth","version":2,"hmac":"AAAA\nAAAA"})"},
        Undecodable{"base64Space", R"({"kind":"auth","version":2,"hmac":"AAAA AAA="})"},
        Undecodable{"base64PaddingInside", R"({"kind":"auth","version":2,"hmac":"AA==AAAA"})"},
        Undecodable{"base64ThreePads", R"({"kind":"auth","version":2,"hmac":"A==="})"},
        Undecodable{"bytesAsNumber", R"({"kind":"auth","version":2,"hmac":12})"},
        Undecodable{"okAsText", R"({"kind":"result","version":2,"ok":"true"})"},
        Undecodable{"okAsNumber", R"({"kind":"result","version":2,"ok":1})"},
        Undecodable{"messageAsNumber", R"({"kind":"error","version":2,"message":5})"},
        Undecodable{"offsetAsText", R"({"kind":"fileChunk","version":2,"offset":"0"})"},
        Undecodable{"offsetFractional", R"({"kind":"fileChunk","version":2,"offset":0.5})"},
        Undecodable{"durationAsText", R"({"kind":"scriptResult","version":2,"duration":"1"})"},
        Undecodable{"appsNotArray", R"({"kind":"appList","version":2,"apps":{}})"},
        Undecodable{"appWithoutName",
                    R"({"kind":"appList","version":2,"apps":[{"bundleId":"a"}]})"},
        Undecodable{
            "entryDirectoryAsText",
            R"({"kind":"fileList","version":2,"entries":[{"name":"a","path":"/a","isDirectory":"no"}]})"},
        Undecodable{"actionNotObject", R"({"kind":"execute","version":2,"action":"launchApp"})"},
        Undecodable{
            "actionUnknownType",
            R"({"kind":"execute","version":2,"action":{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","type":"fly","label":"a","symbol":"b"}})"},
        Undecodable{
            "appearanceWithoutKeepAwake",
            R"({"kind":"settingsDoc","version":2,"appearance":{"themeRaw":"cream","wallpaperRaw":"washi","surfaceRaw":"glass","buttonSizeRaw":"large","showLabels":true}})"},
        Undecodable{"profileDocWithoutVersion",
                    R"({"kind":"settingsDoc","version":2,"profileDoc":{"profiles":[]}})"},
        // A field that the kind does not use still has to have its type.
        Undecodable{"foreignFieldWrongType", R"({"kind":"ping","version":2,"isLast":"yes"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HubMessage, ResultWithoutMessageHasOnlyKindVersionAndOk) {
    EXPECT_EQ(encode(HubMessage::result(false)), R"({"kind":"result","version":2,"ok":false})");
    EXPECT_EQ(encode(HubMessage::result(true, QStringLiteral("完了"))),
              R"({"kind":"result","version":2,"ok":true,"message":"完了"})");
}

TEST(HubMessage, NamedConstructorsSetTheirFieldsOnly) {
    const struct {
        HubMessage message;
        const char* json;
    } cases[] = {
        {HubMessage::challenge(QByteArray::fromHex("fbff")),
         R"({"kind":"challenge","version":2,"nonce":"+/8="})"},
        {HubMessage::error(QStringLiteral("ペアリングコードが一致しません")),
         R"({"kind":"error","version":2,"message":"ペアリングコードが一致しません"})"},
        {HubMessage::paired(QByteArray("ab")), R"({"kind":"paired","version":2,"token":"YWI="})"},
        {HubMessage::appList({{QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Files")}}),
         R"({"kind":"appList","version":2,"apps":[{"bundleId":"org.gnome.Nautilus","name":"Files"}]})"},
        {HubMessage::icon(QStringLiteral("x"), std::nullopt),
         R"({"kind":"icon","version":2,"bundleId":"x"})"},
        {HubMessage::icon(QStringLiteral("x"), QByteArray("\x89PNG", 4)),
         R"({"kind":"icon","version":2,"bundleId":"x","iconPNG":"iVBORw=="})"},
        {HubMessage::icon(QStringLiteral("x"), QByteArray()),
         R"({"kind":"icon","version":2,"bundleId":"x","iconPNG":""})"},
        {HubMessage::fileList(
             QString(), {{QStringLiteral("書類"), QStringLiteral("/home/u/Documents"), true}}),
         R"({"kind":"fileList","version":2,"path":"","entries":[{"name":"書類","path":"/home/u/Documents","isDirectory":true}]})"},
        {HubMessage::updateProfiles(ProfileDocument{5, {}, std::nullopt}),
         R"({"kind":"updateProfiles","version":2,"profileDoc":{"version":5,"profiles":[]}})"},
        {HubMessage::updateAppearance({QStringLiteral("cream"), QStringLiteral("none"),
                                       QStringLiteral("solid"), QStringLiteral("small"), false,
                                       true}),
         R"({"kind":"updateAppearance","version":2,"appearance":{"themeRaw":"cream","wallpaperRaw":"none","surfaceRaw":"solid","buttonSizeRaw":"small","showLabels":false,"keepAwake":true}})"},
        {HubMessage::make(HubMessageKind::pairRequired), R"({"kind":"pairRequired","version":2})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.message), c.json);
    }
}

TEST(HubMessage, EveryFieldSurvivesARoundTrip) {
    const char* full =
        R"({"kind":"scriptResult","version":2,"deviceID":"D-1","deviceName":"Aya の iPhone",)"
        R"("nonce":"AAECAwQFBgcICQoLDA0ODw==","hmac":"/w==","code":"012345","token":"",)"
        R"("action":{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","type":"runScript","label":"a","symbol":"b","scriptPath":"/x.sh"},)"
        R"("ok":true,"message":"m","apps":[],"bundleId":"b","iconPNG":"AA==","path":"/p","entries":[],)"
        R"("fileData":"AAE=","offset":9007199254740993,"totalSize":0,"isLast":true,"actionId":"A",)"
        R"("exitCode":-15,"duration":0.25,"scriptOutput":"out\n--- stderr ---\nerr","scheduled":false,)"
        R"("text":"こんにちは","profileDoc":{"version":1,"profiles":[]},)"
        R"("appearance":{"themeRaw":"x","wallpaperRaw":"y","surfaceRaw":"z","buttonSizeRaw":"w","showLabels":true,"keepAwake":false}})";
    const HubMessage message = decode(full);
    EXPECT_EQ(message.offset, 9007199254740993LL);  // beyond double precision: kept exact
    EXPECT_EQ(message.token, QByteArray());
    EXPECT_EQ(message.nonce->size(), 16);
    // Key order carries no meaning on the wire; compare as unordered objects.
    EXPECT_EQ(nlohmann::json::parse(encode(message)), nlohmann::json::parse(full));
    EXPECT_EQ(message.toJson(), parseJson(message.toJsonText()));
}

TEST(HubMessage, NonFiniteDurationCannotBeEncoded) {
    HubMessage message = HubMessage::make(HubMessageKind::scriptResult);
    message.duration = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(message.toJsonText(), JsonError);
    message.duration = std::numeric_limits<double>::infinity();
    EXPECT_THROW(message.toJsonText(), JsonError);
}

TEST(HubMessage, EveryKindRoundTripsByItsExactName) {
    for (HubMessageKind kind : allCases<HubMessageKind>()) {
        const QByteArray text = HubMessage::make(kind).toJsonText();
        EXPECT_EQ(HubMessage::fromJsonText(text).kind, kind) << text.toStdString();
    }
    EXPECT_EQ(allCases<HubMessageKind>().size(), 28u);
    EXPECT_EQ(rawValue(HubMessageKind::authOK), QStringLiteral("authOK"));
}

}  // namespace
}  // namespace kova
