// kovahub-phone settings send and settings serve against the scripted server.
#include <csignal>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "PairedTool.h"
#include "model/Json.h"
#include "support/EventLoopWait.h"
#include "support/QtPrinters.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

constexpr int exitOk = 0;
constexpr int exitLocalFailure = 1;
constexpr int exitRefused = 8;

const QString fileName = QStringLiteral("settings.json");

// One deck per name, each with a page holding one keystroke button.
ProfileDocument documentOf(const QStringList& names) {
    ProfileDocument document;
    document.version = 3;
    for (const QString& name : names) {
        DeckButton button;
        button.id = QUuid::createUuid();
        button.type = HubActionType::keystroke;
        button.label = QStringLiteral("コピー");
        button.symbol = QStringLiteral("doc.on.doc");
        button.keys = QStringLiteral("cmd+c");
        document.profiles.append(
            DeckProfile{QUuid::createUuid(),
                        name,
                        {DeckPage{QUuid::createUuid(), QStringLiteral("1"), {button}}},
                        std::nullopt,
                        QStringLiteral("folder")});
    }
    document.activeProfileIndex = 0;
    return document;
}

const AppearanceSettings cream{QStringLiteral("cream"),
                               QStringLiteral("washi"),
                               QStringLiteral("glass"),
                               QStringLiteral("large"),
                               true,
                               false};
const AppearanceSettings night{QStringLiteral("midnight"),
                               QStringLiteral("none"),
                               QStringLiteral("flat"),
                               QStringLiteral("small"),
                               false,
                               true};

// ProfileDocument has no equality; its JSON text stands in.
QByteArray textOf(const std::optional<ProfileDocument>& document) {
    return document ? dumpJson(document->toJson()) : QByteArray("none");
}

// The two-key form; an absent part is written as null.
QByteArray twoKeyText(const std::optional<ProfileDocument>& document,
                      const std::optional<AppearanceSettings>& appearance) {
    Json object = Json::object();
    object["profileDoc"] = document ? document->toJson() : Json();
    object["appearance"] = appearance ? appearance->toJson() : Json();
    return dumpJson(object);
}

struct SettingsFile {
    QString path;

    explicit SettingsFile(const PairedTool& tool) : path(tool.work.filePath(fileName)) {}

    void write(const QByteArray& text) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }
    QByteArray text() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    Json json() const {
        try {
            return parseJson(text());
        } catch (const JsonError& error) {
            ADD_FAILURE() << error.what() << ": " << text().toStdString();
            return Json();
        }
    }
};

struct SendCase {
    const char* name;
    bool bare;  // the editor's export of the document, else the two-key form
    bool withDocument;
    bool withAppearance;
    const char* sent;  // what the line says was sent
};

void PrintTo(const SendCase& c, std::ostream* out) {
    *out << c.name;
}

class KovahubPhoneSettingsSend : public ::testing::TestWithParam<SendCase> {};

TEST_P(KovahubPhoneSettingsSend, SendsOneSettingsDocThenMakesSureItLeft) {
    const SendCase& c = GetParam();
    PairedTool tool;
    const SettingsFile file(tool);
    const auto document =
        c.withDocument ? std::optional(documentOf({QStringLiteral("A"), QStringLiteral("B")}))
                       : std::nullopt;
    const auto appearance = c.withAppearance ? std::optional(cream) : std::nullopt;
    file.write(c.bare ? document->toExportText() : twoKeyText(document, appearance));

    const PhoneRun run = tool.run({QStringLiteral("settings"), QStringLiteral("send"), fileName});
    ASSERT_EQ(run.exitCode, exitOk) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("sent %1 to 127.0.0.1 port %2\n")
                           .arg(QString::fromUtf8(c.sent))
                           .arg(tool.server.port()));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    ASSERT_EQ(tool.server.settingsDocs().size(), 1);
    const HubMessage& sent = tool.server.settingsDocs().first();
    EXPECT_EQ(textOf(sent.profileDoc), textOf(document));
    EXPECT_EQ(sent.appearance, appearance);
    EXPECT_EQ(tool.server.received().mid(tool.server.received().size() - 2),
              (QList<HubMessageKind>{HubMessageKind::settingsDoc, HubMessageKind::ping}))
        << "a ping after it, answered only once the settings are in";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, KovahubPhoneSettingsSend,
    ::testing::Values(SendCase{"bothKeys", false, true, true, "2 profile(s) and the appearance"},
                      SendCase{"documentOnly", false, true, false, "2 profile(s)"},
                      SendCase{"appearanceOnly", false, false, true, "the appearance"},
                      SendCase{"exportedDocument", true, true, false, "2 profile(s)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KovahubPhoneSettings, SendWithJsonSaysWhatWasSent) {
    PairedTool tool;
    const SettingsFile file(tool);
    file.write(twoKeyText(documentOf({QStringLiteral("A")}), night));
    const PhoneRun run = tool.run(
        {QStringLiteral("--json"), QStringLiteral("settings"), QStringLiteral("send"), fileName});
    ASSERT_EQ(run.exitCode, exitOk) << run.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(run.out.toUtf8()).object(),
              (QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                           {QStringLiteral("port"), tool.server.port()},
                           {QStringLiteral("profileDoc"), true},
                           {QStringLiteral("profiles"), 1},
                           {QStringLiteral("appearance"), true}}));
}

struct BadFile {
    const char* name;
    const char* text;     // nullptr: there is no file
    const char* problem;  // in the one line on standard error, after the file's path
};

void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.name;
}

class KovahubPhoneSettingsBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(KovahubPhoneSettingsBadFile, IsRefusedBeforeConnecting) {
    const BadFile& c = GetParam();
    for (const char* action : {"send", "serve"}) {
        PairedTool tool;
        const SettingsFile file(tool);
        if (c.text != nullptr) {
            file.write(c.text);
        }
        const PhoneRun run =
            tool.run({QStringLiteral("settings"), QString::fromUtf8(action), file.path});
        EXPECT_EQ(run.exitCode, exitLocalFailure) << action;
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kovahub-phone: ")) &&
                    run.err.contains(file.path + QString::fromUtf8(c.problem)) &&
                    run.err.count(u'\n') == 1)
            << action << ": " << run.err.toStdString();
        EXPECT_FALSE(tool.server.waitForPhone(0ms)) << action;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KovahubPhoneSettingsBadFile,
    ::testing::Values(
        BadFile{"missing", nullptr, ": No such file or directory"},
        BadFile{"notJson", "{\"profileDoc\": {", " is not a valid settings file: [json.exception"},
        BadFile{"notAnObject", "[]", " is not a valid settings file: not a JSON object"},
        BadFile{"neitherForm", "{\"deck\": 1}",
                " is not a valid settings file: neither \"profileDoc\" nor \"appearance\", and "
                "no profile document either"},
        BadFile{"bothNull", "{\"profileDoc\": null, \"appearance\": null}",
                " is not a valid settings file: \"profileDoc\" and \"appearance\" are both null"},
        BadFile{"documentWithoutVersion", "{\"profileDoc\": {\"profiles\": []}}",
                " is not a valid settings file: \"profileDoc\": ProfileDocument.version: missing"},
        BadFile{"appearanceWithoutKeepAwake",
                "{\"appearance\": {\"themeRaw\": \"cream\", \"wallpaperRaw\": \"washi\", "
                "\"surfaceRaw\": \"glass\", \"buttonSizeRaw\": \"large\", \"showLabels\": true}}",
                " is not a valid settings file: \"appearance\": AppearanceSettings.keepAwake: "
                "missing"},
        BadFile{
            "exportWithUnknownType",
            "{\"version\": 1, \"profiles\": [{\"id\": \"0F8E2C64-3D7B-4A51-9C2E-7B1D5A3F6E90\", "
            "\"name\": \"A\", \"pages\": [{\"id\": \"7B1D5A3F-3D7B-4A51-9C2E-0F8E2C646E90\", "
            "\"name\": \"1\", \"buttons\": [{\"id\": \"9C2E7B1D-3D7B-4A51-9C2E-0F8E2C646E90\", "
            "\"type\": \"launchapp\", \"label\": \"a\", \"symbol\": \"b\"}]}]}]}",
            " is not a valid settings file: DeckButton.type: not an action type"}),
    [](const auto& info) { return std::string(info.param.name); });

// settings serve running against the scripted server until the test ends it.
struct Server {
    PairedTool tool;
    SettingsFile file{tool};
    std::unique_ptr<PhoneProcess> phone;

    // `global` goes before the command, `options` after the file, as a user types them.
    void start(const QByteArray& text, const QStringList& global, const QStringList& options) {
        file.write(text);
        const QStringList command{QStringLiteral("settings"), QStringLiteral("serve"), fileName};
        phone = std::make_unique<PhoneProcess>(tool.withEndpoint(global + command + options),
                                               tool.config.path(),
                                               PhoneOptions{tool.work.path(), false});
        ASSERT_TRUE(waitUntil([this] { return tool.server.authorizedPhones() == 1; }, 10s));
    }
    // Asks once and gives the answer.
    std::optional<HubMessage> request() {
        const qsizetype before = tool.server.settingsDocs().size();
        tool.server.push(HubMessage::make(HubMessageKind::requestSettings));
        if (!waitUntil([&] { return tool.server.settingsDocs().size() > before; }, 10s)) {
            return std::nullopt;
        }
        return tool.server.settingsDocs().last();
    }
};

TEST(KovahubPhoneSettingsServe, AnswersEveryRequestFromTheFileAsItIsThen) {
    Server server;
    const ProfileDocument first = documentOf({QStringLiteral("A"), QStringLiteral("B")});
    ASSERT_NO_FATAL_FAILURE(server.start(twoKeyText(first, cream), QStringList(), QStringList()));

    const auto answer = server.request();
    ASSERT_TRUE(answer);
    EXPECT_EQ(textOf(answer->profileDoc), textOf(first));
    EXPECT_EQ(answer->appearance, cream);

    const ProfileDocument edited = documentOf({QStringLiteral("C")});
    server.file.write(edited.toExportText());
    const auto second = server.request();
    ASSERT_TRUE(second);
    EXPECT_EQ(textOf(second->profileDoc), textOf(edited));
    EXPECT_EQ(second->appearance, std::nullopt);

    // Half-way through an edit: no answer, and serving goes on. Messages are taken in order,
    // so once the update's line is out the request before it has been handled.
    server.file.write("{\"profileDoc\": ");
    server.tool.server.push(HubMessage::make(HubMessageKind::requestSettings));
    server.tool.server.push(HubMessage::updateAppearance(night));
    ASSERT_TRUE(server.phone->waitForOutput(QStringLiteral("updateAppearance")));
    EXPECT_EQ(server.tool.server.settingsDocs().size(), 2);
    EXPECT_EQ(server.file.text(), QByteArray("{\"profileDoc\": ")) << "written only with --write";

    server.tool.server.closePhone();
    const PhoneRun run = server.phone->finish();
    EXPECT_EQ(run.exitCode, exitRefused);
    EXPECT_EQ(run.out, QStringLiteral("updateAppearance theme midnight, wallpaper none, surface "
                                      "flat, size small, labels off, keep awake on\n"));
    const QStringList errors = run.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 2) << run.err.toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("kovahub-phone: \"requestSettings\" not "
                                                    "answered: %1 is not a valid settings file: ")
                                         .arg(fileName)))
        << errors[0].toStdString();
    EXPECT_EQ(errors[1], QStringLiteral("kovahub-phone: the companion closed the connection"));
}

struct WriteCase {
    const char* name;
    bool bare;  // the file starts as the editor's export of a document
    bool json;
    int signalNumber;  // that ends serving
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class KovahubPhoneSettingsWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(KovahubPhoneSettingsWrite, MergesEachUpdateIntoTheFileKeepingTheOtherPart) {
    const WriteCase& c = GetParam();
    Server server;
    const ProfileDocument original = documentOf({QStringLiteral("A")});
    const QStringList global = c.json ? QStringList{QStringLiteral("--json")} : QStringList{};
    const QByteArray text = c.bare ? original.toExportText() : twoKeyText(original, cream);
    ASSERT_NO_FATAL_FAILURE(server.start(text, global, QStringList{QStringLiteral("--write")}));

    const ProfileDocument edited = documentOf({QStringLiteral("B"), QStringLiteral("C")});
    const HubMessage profiles = HubMessage::updateProfiles(edited);
    server.tool.server.push(profiles);
    ASSERT_TRUE(server.phone->waitForOutput(QStringLiteral("updateProfiles")));
    if (c.bare) {
        EXPECT_EQ(server.file.text(), edited.toExportText() + '\n') << "still the editor's form";
    } else {
        const Json json = server.file.json();
        EXPECT_EQ(textOf(ProfileDocument::fromJson(json.at("profileDoc"))), textOf(edited));
        EXPECT_EQ(AppearanceSettings::fromJson(json.at("appearance")), cream);
    }

    const HubMessage appearance = HubMessage::updateAppearance(night);
    server.tool.server.push(appearance);
    ASSERT_TRUE(server.phone->waitForOutput(QStringLiteral("updateAppearance")));
    const Json json = server.file.json();
    EXPECT_EQ(textOf(ProfileDocument::fromJson(json.at("profileDoc"))), textOf(edited));
    EXPECT_EQ(AppearanceSettings::fromJson(json.at("appearance")), night);
    EXPECT_EQ(server.tool.leftBehind(), QStringList{fileName}) << "no temporary file is left";

    const auto answer = server.request();
    ASSERT_TRUE(answer) << "the merged file is what it serves";
    EXPECT_EQ(textOf(answer->profileDoc), textOf(edited));
    EXPECT_EQ(answer->appearance, night);

    ::kill(static_cast<pid_t>(server.phone->processId()), c.signalNumber);
    const PhoneRun run = server.phone->finish();
    EXPECT_EQ(run.exitCode, exitOk) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QString expected =
        c.json ? QString::fromUtf8(profiles.toJsonText() + '\n' + appearance.toJsonText() + '\n')
               : QStringLiteral(
                     "updateProfiles 2 profile(s): B, C\n"
                     "updateAppearance theme midnight, wallpaper none, surface flat, "
                     "size small, labels off, keep awake on\n");
    EXPECT_EQ(run.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, KovahubPhoneSettingsWrite,
                         ::testing::Values(WriteCase{"exportedDocument", true, false, SIGINT},
                                           WriteCase{"twoKeysJson", false, true, SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kova
