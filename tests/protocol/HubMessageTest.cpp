#include <cmath>
#include <limits>
#include <random>
#include <variant>

#include <gtest/gtest.h>

#include "protocol/Base64.h"
#include "protocol/BytesFieldScanner.h"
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

// The text a message is sent as is fixed to the byte: the fields in their declared order, the
// Base64 ones after all others, from either writer.
TEST(HubMessage, EveryFieldIsWrittenInItsFixedOrder) {
    HubMessage message = HubMessage::make(HubMessageKind::scriptResult);
    message.deviceID = QStringLiteral("D");
    message.deviceName = QStringLiteral("N");
    message.nonce = QByteArray("n");
    message.hmac = QByteArray("h");
    message.code = QStringLiteral("1");
    message.token = QByteArray("t");
    message.action = decode(R"({"kind":"execute","version":2,"action":{"id":)"
                            R"("0F8FAD5B-D9CB-469F-A165-70867728950E","type":"typeText",)"
                            R"("label":"a","symbol":"b"}})")
                         .action;
    message.ok = true;
    message.message = QStringLiteral("m");
    message.apps = QList<AppInfo>{};
    message.bundleId = QStringLiteral("b");
    message.iconPNG = QByteArray("i");
    message.path = QStringLiteral("/p");
    message.entries = QList<FileEntry>{};
    message.fileData = QByteArray("f");
    message.offset = 1;
    message.totalSize = 2;
    message.isLast = false;
    message.actionId = QStringLiteral("A");
    message.exitCode = 3;
    message.duration = 0.5;
    message.scriptOutput = QStringLiteral("o");
    message.scheduled = true;
    message.text = QStringLiteral("x");
    message.profileDoc = ProfileDocument{1, {}, std::nullopt};
    message.appearance = AppearanceSettings{QStringLiteral("t"),
                                            QStringLiteral("w"),
                                            QStringLiteral("s"),
                                            QStringLiteral("z"),
                                            true,
                                            false};
    const std::string expected =
        R"({"kind":"scriptResult","version":2,"deviceID":"D","deviceName":"N","code":"1",)"
        R"("action":{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","type":"typeText","label":"a",)"
        R"("symbol":"b"},"ok":true,"message":"m","apps":[],"bundleId":"b","path":"/p",)"
        R"("entries":[],"offset":1,"totalSize":2,"isLast":false,"actionId":"A","exitCode":3,)"
        R"("duration":0.5,"scriptOutput":"o","scheduled":true,"text":"x",)"
        R"("profileDoc":{"version":1,"profiles":[]},"appearance":{"themeRaw":"t",)"
        R"("wallpaperRaw":"w","surfaceRaw":"s","buttonSizeRaw":"z","showLabels":true,)"
        R"("keepAwake":false},"nonce":"bg==","hmac":"aA==","token":"dA==","iconPNG":"aQ==",)"
        R"("fileData":"Zg=="})";
    EXPECT_EQ(encode(message), expected);
    EXPECT_EQ(dumpJson(message.toJson()).toStdString(), expected);
    EXPECT_EQ(encode(decode(expected.c_str())), expected);
}

// Fields are read in their declared order, so of two wrong ones the first declared is named.
TEST(HubMessage, TheFirstDeclaredOfTwoWrongFieldsIsNamed) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"kind":"ping","version":2,"text":1,"nonce":2})",
         "HubMessage.nonce: not a Base64 string"},
        {R"({"kind":"ping","version":2,"appearance":1,"action":2})",
         "HubMessage.action: not an object"},
        {R"({"kind":"ping","version":2,"duration":"d","offset":"o"})",
         "HubMessage.offset: not an integer"},
        {R"({"kind":"ping","version":2,"fileData":1,"entries":2})",
         "HubMessage.entries: not an array"},
    };
    for (const auto& c : cases) {
        try {
            decode(c.json);
            ADD_FAILURE() << "decoded: " << c.json;
        } catch (const JsonError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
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

// What a decoding gives: the message as JSON, or the text of the error it throws.
using Outcome = std::variant<Json, std::string>;

Outcome fastPath(QByteArrayView text) {
    try {
        return HubMessage::fromJsonText(text).toJson();
    } catch (const JsonError& error) {
        return std::string(error.what());
    }
}

Outcome fullParser(QByteArrayView text) {
    try {
        return HubMessage::fromJson(parseJson(text)).toJson();
    } catch (const JsonError& error) {
        return std::string(error.what());
    }
}

// How many bytes values the scanner takes out of the text; -1 when it leaves the text to the
// full parser.
int scannedFields(QByteArrayView text) {
    const auto fields = BytesFieldScanner::scan(
        std::string_view(text.data(), static_cast<std::size_t>(text.size())),
        {"fileData", "iconPNG"});
    return fields ? static_cast<int>(fields->size()) : -1;
}

struct Tricky {
    const char* name;
    const char* json;
    int scanned;           // see scannedFields()
    const char* fileData;  // Base64 of the decoded fileData; nullptr when absent or undecodable
    bool decodes;
};

void PrintTo(const Tricky& c, std::ostream* out) {
    *out << c.name;
}

class HubMessageFastPath : public ::testing::TestWithParam<Tricky> {};

TEST_P(HubMessageFastPath, GivesWhatTheFullParserGives) {
    const Tricky& c = GetParam();
    const QByteArrayView text(c.json);
    EXPECT_EQ(scannedFields(text), c.scanned);
    const Outcome fast = fastPath(text);
    EXPECT_EQ(fast, fullParser(text));
    ASSERT_EQ(std::holds_alternative<Json>(fast), c.decodes);
    if (c.decodes) {
        const HubMessage message = HubMessage::fromJsonText(text);
        EXPECT_EQ(message.fileData.has_value(), c.fileData != nullptr);
        if (c.fileData != nullptr && message.fileData) {
            EXPECT_EQ(Base64::encode(*message.fileData).toStdString(), c.fileData);
        }
    }
}

#define KOVA_CHUNK R"("kind":"fileChunk","version":2,"path":"/h/a.bin","offset":0)"

INSTANTIATE_TEST_SUITE_P(
    Cases, HubMessageFastPath,
    ::testing::Values(
        Tricky{"plain", "{" KOVA_CHUNK R"(,"fileData":"AAEC","isLast":true})", 1, "AAEC", true},
        Tricky{"emptyValue", "{" KOVA_CHUNK R"(,"fileData":""})", 1, "", true},
        Tricky{
            "bothLongFields",
            R"({"kind":"icon","version":2,"iconPNG":"iVBORw==","bundleId":"b","fileData":"/w=="})",
            2, "/w==", true},
        Tricky{"whitespaceAroundTheColon",
               " \n{ \"kind\" : \"fileChunk\" ,\"version\":2, \"fileData\" \t:\r\n \"AAEC\" } ", 1,
               "AAEC", true},
        Tricky{
            "keyTextInsideAnotherString",
            R"({"kind":"fileChunk","version":2,"path":"\"fileData\":\"////\"","fileData":"AAEC"})",
            1, "AAEC", true},
        Tricky{"keyTextAsAnotherValue",
               R"({"kind":"fileChunk","version":2,"path":"fileData","message":"iconPNG"})", 0,
               nullptr, true},
        Tricky{
            "escapedQuotesBeforeTheKey",
            R"({"kind":"fileChunk","version":2,"path":"a \"b\", \"fileData\":\"////","fileData":"AAEC"})",
            1, "AAEC", true},
        Tricky{"escapedBackslashEndsAString",
               R"({"kind":"fileChunk","version":2,"path":"a\\","fileData":"AAEC"})", 1, "AAEC",
               true},
        Tricky{"escapedSlashInsideBase64", "{" KOVA_CHUNK R"(,"fileData":"AA\/C"})", -1, "AA/C",
               true},
        Tricky{"unicodeEscapeInsideBase64", "{" KOVA_CHUNK R"(,"fileData":"AA\u0041C"})", -1,
               "AAAC", true},
        Tricky{
            "nestedObjectsHoldingTheKeys",
            "{" KOVA_CHUNK
            R"(,"extra":{"fileData":"////","list":[{"iconPNG":"AAAA"},"]}"]},"fileData":"AAEC"})",
            1, "AAEC", true},
        Tricky{"onlyNestedKeys",
               "{" KOVA_CHUNK R"(,"extra":[{"fileData":"////"}],"more":{"a":{"iconPNG":"AA=="}}})",
               0, nullptr, true},
        Tricky{"duplicateKeyLastWins", "{" KOVA_CHUNK R"(,"fileData":"AAEC","fileData":"////"})",
               -1, "////", true},
        Tricky{"duplicateKeyThroughAnEscape",
               "{" KOVA_CHUNK R"(,"fileData":"AAEC","file\u0044ata":null})", -1, nullptr, true},
        Tricky{"escapedOtherKey",
               R"({"kind":"fileChunk","version":2,"p\u0061th":"/x","fileData":"AAEC"})", -1, "AAEC",
               true},
        Tricky{"nullValue", "{" KOVA_CHUNK R"(,"fileData":null})", 0, nullptr, true},
        Tricky{"byteOrderMark", "\xEF\xBB\xBF{" KOVA_CHUNK R"(,"fileData":"AAEC"})", -1, "AAEC",
               true},
        Tricky{"numberValue", "{" KOVA_CHUNK R"(,"fileData":12})", 0, nullptr, false},
        Tricky{"objectValue", "{" KOVA_CHUNK R"(,"fileData":{"a":"AAEC"}})", 0, nullptr, false},
        Tricky{"invalidBase64Length", "{" KOVA_CHUNK R"(,"fileData":"AAE"})", 1, nullptr, false},
        Tricky{"invalidBase64Character", "{" KOVA_CHUNK R"(,"iconPNG":"AA!A"})", 1, nullptr, false},
        Tricky{"rawTabInsideBase64",
               "{" KOVA_CHUNK ","
               "\"fileData\":\"AA\tC\"}",
               1, nullptr, false},
        Tricky{"invalidBase64AfterABadKind", R"({"kind":"Ping","version":2,"fileData":"AA!A"})", 1,
               nullptr, false},
        Tricky{"goodBase64ButABadKind", R"({"kind":"Ping","version":2,"fileData":"AAEC"})", 1,
               nullptr, false},
        Tricky{"goodBase64ButNoVersion", R"({"kind":"fileChunk","fileData":"AAEC"})", 1, nullptr,
               false},
        Tricky{"wrongTypeAfterTheBytes", "{" KOVA_CHUNK R"(,"fileData":"AAEC","isLast":"no"})", 1,
               nullptr, false},
        Tricky{"trailingGarbage", "{" KOVA_CHUNK R"(,"fileData":"AAEC"}x)", 1, nullptr, false},
        Tricky{"trailingComma", "{" KOVA_CHUNK R"(,"fileData":"AAEC",})", -1, nullptr, false},
        Tricky{"twoStringsInARow", "{" KOVA_CHUNK R"(,"fileData":"AAEC" "AAEC"})", -1, nullptr,
               false},
        Tricky{"unterminatedValue", "{" KOVA_CHUNK R"(,"fileData":"AAEC)", -1, nullptr, false},
        Tricky{"brokenBeforeTheValue",
               R"({"kind":"fileChunk","version":2,"a":[1},"fileData":"AAEC"})", 1, nullptr, false},
        Tricky{"badLiteralBeforeTheValue",
               R"({"kind":"fileChunk","version":2,"a":tru,"fileData":"AAEC"})", 1, nullptr, false},
        Tricky{"keyWithoutColon", R"({"kind":"fileChunk","version":2,"fileData""AAEC"})", -1,
               nullptr, false},
        Tricky{"topLevelArray", R"([{"kind":"fileChunk","version":2,"fileData":"AAEC"}])", -1,
               nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

#undef KOVA_CHUNK

TEST(HubMessage, AWholeFileChunkSurvivesTheFastPathByteForByte) {
    HubMessage chunk = HubMessage::make(HubMessageKind::fileChunk);
    chunk.path = QStringLiteral("/home/u/movie \"2\".mov");
    chunk.offset = 524'288;
    chunk.totalSize = 1'048'577;
    chunk.isLast = false;
    QByteArray bytes(524'288, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    }
    chunk.fileData = bytes;
    const QByteArray text = chunk.toJsonText();
    ASSERT_EQ(scannedFields(text), 1);
    const HubMessage decoded = HubMessage::fromJsonText(text);
    EXPECT_EQ(decoded.fileData, bytes);
    EXPECT_EQ(decoded.toJson(), chunk.toJson());
}

// Texts one edit away from well-formed chunks, where a scanner that loses its place would
// show: each gives exactly what the full parser gives.
TEST(HubMessage, FastPathAgreesWithTheFullParserOnMutatedTexts) {
    const std::string seeds[] = {
        "{"
        R"("kind":"fileChunk","version":2,"path":"a\"b\\","fileData":"AAEC/w==","isLast":false})",
        R"({"kind":"icon","version":2,"x":{"iconPNG":"AAAA","y":["}"]},"iconPNG":"iVBO","fileData":""})",
    };
    const std::string alphabet = "\"\\{}[]:, \tA=/nu0";
    std::mt19937 random(20261218);
    int differences = 0;
    for (const std::string& seed : seeds) {
        for (int round = 0; round < 3000; ++round) {
            std::string text = seed;
            const int edits = 1 + static_cast<int>(random() % 2);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = random() % (text.size() + 1);
                const char c = alphabet[random() % alphabet.size()];
                switch (random() % 3) {
                    case 0:
                        text.insert(at, 1, c);
                        break;
                    case 1:
                        if (at < text.size()) {
                            text.erase(at, 1);
                        }
                        break;
                    default:
                        if (at < text.size()) {
                            text[at] = c;
                        }
                        break;
                }
            }
            const QByteArrayView view(text.data(), static_cast<qsizetype>(text.size()));
            if (fastPath(view) != fullParser(view)) {
                ADD_FAILURE() << "differs on: " << text;
                if (++differences > 5) {
                    return;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kova
