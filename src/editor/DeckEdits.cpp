#include "editor/DeckEdits.h"

#include "model/UserText.h"

namespace kova::DeckEdits {

namespace {

std::optional<DeckButton> firstLauncher(const DeckTemplate& deckTemplate) {
    for (const DeckPage& page : deckTemplate.pages) {
        for (const DeckButton& button : page.buttons) {
            if (button.type == HubActionType::launchApp) {
                return button;
            }
        }
    }
    return std::nullopt;
}

qsizetype homeDeckIndex(const QList<DeckProfile>& profiles) {
    // The name is the phone's data, not a text of ours: it is compared as stored, whatever
    // language the editor shows.
    const QString homeName = QStringLiteral("ホーム");
    for (qsizetype index = 0; index < profiles.size(); ++index) {
        const DeckProfile& profile = profiles.at(index);
        if (profile.symbol == QStringLiteral("house") || profile.name == homeName) {
            return index;
        }
    }
    return 0;
}

bool launches(const DeckProfile& profile, const QString& bundleId) {
    for (const DeckPage& page : profile.pages) {
        for (const DeckButton& button : page.buttons) {
            if (button.type == HubActionType::launchApp && button.bundleId == bundleId) {
                return true;
            }
        }
    }
    return false;
}

void placeLauncherOnHomeDeck(QList<DeckProfile>& profiles, const DeckButton& launcher) {
    if (!launcher.bundleId) {
        return;
    }
    DeckProfile& home = profiles[homeDeckIndex(profiles)];
    if (launches(home, *launcher.bundleId) || home.pages.isEmpty()) {
        return;
    }
    DeckButton copy = launcher;
    copy.id = QUuid::createUuid();
    home.pages.first().buttons.append(copy);
}

}  // namespace

ProfileDocument withEmptyDeck(const ProfileDocument& document) {
    const DeckPage page{QUuid::createUuid(), userText("ページ 1"), {}};
    const DeckProfile deck{QUuid::createUuid(),
                           userText("新しいデッキ"),
                           {page},
                           std::nullopt,
                           QStringLiteral("square.grid.3x3")};
    ProfileDocument changed = document;
    changed.profiles.append(deck);
    changed.activeProfileIndex = changed.profiles.size() - 1;
    return changed;
}

ProfileDocument withTemplateDeck(const ProfileDocument& document,
                                 const DeckTemplate& deckTemplate) {
    ProfileDocument changed = document;
    changed.profiles.append(deckTemplate.makeProfile());
    if (const std::optional<DeckButton> launcher = firstLauncher(deckTemplate)) {
        placeLauncherOnHomeDeck(changed.profiles, *launcher);
    }
    changed.activeProfileIndex = changed.profiles.size() - 1;
    return changed;
}

std::optional<ProfileDocument> withoutDeck(const ProfileDocument& document, int index) {
    if (index < 0 || index >= document.profiles.size() || document.profiles.size() < 2) {
        return std::nullopt;
    }
    ProfileDocument changed = document;
    changed.profiles.removeAt(index);
    if (changed.activeProfileIndex && *changed.activeProfileIndex >= changed.profiles.size()) {
        changed.activeProfileIndex = 0;
    }
    return changed;
}

}  // namespace kova::DeckEdits
