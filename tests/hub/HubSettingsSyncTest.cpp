// The phone's deck settings between the phones and the editor, and front-application reports,
// through the real listener.
#include "HubFixture.h"
#include "platform/FrontApplicationSource.h"
#include "scripts/ScriptScheduler.h"

namespace kova {
namespace {

using Status = PhoneConnection::Received::Status;

// Stands in for the desktop's window manager: the test says which application came to the front.
class SteeredFrontApplications : public FrontApplicationSource {
  public:
    void activate(const QString& bundleId) { Q_EMIT activated(bundleId); }
};

class HubSettingsSync : public HubFixture {
  protected:
    void configure(HubServices& services) override {
        services.frontApplications = &frontApplications;
    }

    PhoneConnection& authorizedPhone(const QString& deviceID) {
        PhoneConnection& phone = connectPhone();
        pair(phone, deviceID, QStringLiteral("phone ") + deviceID);
        return phone;
    }

    static DeckButton scheduledScript(const QString& label) {
        DeckButton button;
        button.id = QUuid::createUuid();
        button.type = HubActionType::runScript;
        button.label = label;
        button.symbol = QStringLiteral("terminal");
        button.scriptPath = QStringLiteral("/home/aya/backup.sh");
        button.schedule = QStringLiteral("daily@07:30");
        return button;
    }

    static ProfileDocument documentWith(const QList<DeckButton>& buttons) {
        DeckPage page{QUuid::createUuid(), QStringLiteral("Page"), buttons};
        DeckProfile profile{QUuid::createUuid(), QStringLiteral("Deck"), {page}, {}, {}};
        return ProfileDocument{1, {profile}, 0};
    }

    static AppearanceSettings dark() {
        return {QStringLiteral("dark"),
                QStringLiteral("none"),
                QStringLiteral("glass"),
                QStringLiteral("medium"),
                true,
                false};
    }

    static HubMessage settingsDoc(const std::optional<ProfileDocument>& document,
                                  const std::optional<AppearanceSettings>& appearance) {
        HubMessage message = HubMessage::make(HubMessageKind::settingsDoc);
        message.profileDoc = document;
        message.appearance = appearance;
        return message;
    }

    QStringList scheduledLabels() const {
        QStringList labels;
        for (const ScheduledScript& script : listener->scheduler()->entries()) {
            labels << script.label;
        }
        return labels;
    }

    // Sends a ping and waits for its pong: everything sent before it has been handled.
    static void roundTrip(PhoneConnection& phone) {
        phone.send(HubMessage::make(HubMessageKind::ping));
        expectMessage(phone, HubMessageKind::pong);
    }

    SteeredFrontApplications frontApplications;
};

TEST_F(HubSettingsSync, DocumentFromAPhoneIsAdoptedAndItsSchedulesReplaceTheStoredOnes) {
    PhoneConnection& phone = authorizedPhone(QStringLiteral("A"));
    listener->scheduler()->upsert(QStringLiteral("OLD"), QStringLiteral("Old"),
                                  QStringLiteral("/home/aya/old.sh"),
                                  QStringLiteral("daily@01:00"));
    int documentChanges = 0;
    QObject::connect(listener.get(), &HubListener::latestProfileDocChanged, listener.get(),
                     [&] { ++documentChanges; });
    phone.send(settingsDoc(documentWith({scheduledScript(QStringLiteral("Backup"))}), dark()));
    roundTrip(phone);
    ASSERT_TRUE(listener->latestProfileDoc());
    EXPECT_EQ(listener->latestProfileDoc()->profiles.value(0).name, QStringLiteral("Deck"));
    EXPECT_EQ(listener->latestAppearance(), dark());
    EXPECT_EQ(documentChanges, 1);
    EXPECT_EQ(scheduledLabels(), QStringList{QStringLiteral("Backup")});
}

TEST_F(HubSettingsSync, AppearanceAloneLeavesTheDocumentAndTheSchedulesAlone) {
    PhoneConnection& phone = authorizedPhone(QStringLiteral("A"));
    listener->scheduler()->upsert(QStringLiteral("OLD"), QStringLiteral("Old"),
                                  QStringLiteral("/home/aya/old.sh"),
                                  QStringLiteral("daily@01:00"));
    phone.send(settingsDoc(std::nullopt, dark()));
    roundTrip(phone);
    EXPECT_EQ(listener->latestAppearance(), dark());
    EXPECT_FALSE(listener->latestProfileDoc());
    EXPECT_EQ(scheduledLabels(), QStringList{QStringLiteral("Old")});
}

TEST_F(HubSettingsSync, SettingsFromAnUnauthorizedPhoneChangeNothingAndGetNoAnswer) {
    PhoneConnection& stranger = connectPhone();
    stranger.send(settingsDoc(documentWith({scheduledScript(QStringLiteral("Backup"))}), dark()));
    EXPECT_EQ(stranger.receive(300ms).status, Status::timedOut);
    EXPECT_FALSE(listener->latestProfileDoc());
    EXPECT_FALSE(listener->latestAppearance());
    EXPECT_TRUE(scheduledLabels().isEmpty());
}

TEST_F(HubSettingsSync, PushedDocumentReachesEveryAuthorizedPhoneAfterTheSchedulesFollowed) {
    PhoneConnection& first = authorizedPhone(QStringLiteral("A"));
    PhoneConnection& second = authorizedPhone(QStringLiteral("B"));
    PhoneConnection& stranger = connectPhone();
    QStringList labelsWhenSent;
    // The schedules must already follow the document when it leaves for the phones.
    QObject::connect(listener->scheduler(), &ScriptScheduler::entriesChanged, listener.get(),
                     [&] { labelsWhenSent = scheduledLabels(); });
    listener->pushProfiles(documentWith({scheduledScript(QStringLiteral("Backup"))}));
    EXPECT_EQ(labelsWhenSent, QStringList{QStringLiteral("Backup")});
    for (PhoneConnection* phone : {&first, &second}) {
        const HubMessage update = expectMessage(*phone, HubMessageKind::updateProfiles);
        ASSERT_TRUE(update.profileDoc);
        EXPECT_EQ(update.profileDoc->allButtons().value(0).label, QStringLiteral("Backup"));
    }
    listener->pushAppearance(dark());
    EXPECT_EQ(expectMessage(first, HubMessageKind::updateAppearance).appearance, dark());
    EXPECT_EQ(expectMessage(second, HubMessageKind::updateAppearance).appearance, dark());
    EXPECT_EQ(listener->latestAppearance(), dark());
    EXPECT_EQ(stranger.receive(300ms).status, Status::timedOut);
}

TEST_F(HubSettingsSync, RequestForSettingsGoesOnlyToAuthorizedPhones) {
    PhoneConnection& stranger = connectPhone();
    listener->requestSettings();
    EXPECT_EQ(stranger.receive(300ms).status, Status::timedOut);
    EXPECT_FALSE(listener->latestProfileDoc());

    PhoneConnection& phone = authorizedPhone(QStringLiteral("A"));
    listener->requestSettings();
    const HubMessage request = expectMessage(phone, HubMessageKind::requestSettings);
    EXPECT_FALSE(request.profileDoc);
}

TEST_F(HubSettingsSync, FrontApplicationIsReportedOncePerChange) {
    PhoneConnection& phone = authorizedPhone(QStringLiteral("A"));
    for (const char* id :
         {"org.example.A", "org.example.A", "", "org.example.B", "org.example.A"}) {
        frontApplications.activate(QString::fromLatin1(id));
    }
    QStringList reported;
    for (int i = 0; i < 3; ++i) {
        reported << expectMessage(phone, HubMessageKind::frontApp).bundleId.value_or(QString());
    }
    EXPECT_EQ(reported,
              (QStringList{QStringLiteral("org.example.A"), QStringLiteral("org.example.B"),
                           QStringLiteral("org.example.A")}));
    EXPECT_EQ(phone.receive(300ms).status, Status::timedOut);
}

TEST_F(HubSettingsSync, FrontApplicationChangesWithoutPhonesAreNotRepeatedLater) {
    frontApplications.activate(QStringLiteral("org.example.A"));
    runEventLoopFor(50ms);
    PhoneConnection& phone = authorizedPhone(QStringLiteral("A"));
    frontApplications.activate(QStringLiteral("org.example.A"));
    frontApplications.activate(QStringLiteral("org.example.B"));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::frontApp).bundleId,
              QStringLiteral("org.example.B"));
}

}  // namespace
}  // namespace kova
