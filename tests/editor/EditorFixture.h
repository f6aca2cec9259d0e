#pragma once

#include <memory>
#include <optional>

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "DeckSamples.h"
#include "FakeDeckSync.h"
#include "model/ProfileDocument.h"
#include "protocol/AppearanceSettings.h"
#include "support/QtPrinters.h"

namespace kova {

// The editor's widgets against the phones in memory, one of them connected: a test hands the
// editor the phone's settings and reads every change back as what the editor pushed. The
// editor's messages reaching a real phone are EditorPhoneEndToEndTest's part.
class EditorFixture : public ::testing::Test, protected DeckSamples {
  protected:
    void SetUp() override { deckSync.setConnected(true); }

    // The phone sends its settings.
    void phoneSends(const std::optional<ProfileDocument>& document,
                    const std::optional<AppearanceSettings>& appearance = std::nullopt) {
        if (document) {
            deckSync.receiveProfiles(*document);
        }
        if (appearance) {
            deckSync.receiveAppearance(*appearance);
        }
    }

    // The oldest document pushed and not yet taken; there must be one.
    ProfileDocument pushedProfiles() {
        if (deckSync.pushedProfiles.isEmpty()) {
            ADD_FAILURE() << "no document was pushed";
            return ProfileDocument{};
        }
        return deckSync.pushedProfiles.takeFirst();
    }

    // The oldest appearance pushed and not yet taken; there must be one.
    AppearanceSettings pushedAppearance() {
        if (deckSync.pushedAppearances.isEmpty()) {
            ADD_FAILURE() << "no appearance was pushed";
            return AppearanceSettings{};
        }
        return deckSync.pushedAppearances.takeFirst();
    }

    // Nothing pushed beyond what the test took, and no request for the settings.
    ::testing::AssertionResult nothingMoreSent() const {
        if (deckSync.pushedProfiles.isEmpty() && deckSync.pushedAppearances.isEmpty() &&
            deckSync.settingsRequests == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << deckSync.pushedProfiles.size() << " document(s), "
               << deckSync.pushedAppearances.size() << " appearance(s) and "
               << deckSync.settingsRequests << " settings request(s) were sent";
    }

    // Settings of the test's own, for what the editor window keeps (its size and place), so
    // that nothing an earlier run kept changes the test; made at the first use.
    QSettings& scratchSettings() {
        if (!m_settings) {
            m_settingsFolder.emplace();
            EXPECT_TRUE(m_settingsFolder->isValid());
            m_settings = std::make_unique<QSettings>(
                m_settingsFolder->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        }
        return *m_settings;
    }

    FakeDeckSync deckSync;

  private:
    std::optional<QTemporaryDir> m_settingsFolder;
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace kova
