#include "EditorScreens.h"

#include <chrono>
#include <cstdio>
#include <functional>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include "app/EditorWindow.h"
#include "client/PhoneConnection.h"
#include "editor/ButtonEditorSheet.h"
#include "editor/EditorView.h"
#include "hub/DeckSync.h"
#include "model/DeckTemplates.h"
#include "protocol/HubMessage.h"

namespace kova {

namespace {

using namespace std::chrono_literals;

bool settle(const std::function<bool()>& condition) {
    for (int round = 0; round < 500 && !condition(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return condition();
}

bool saveBoth(QWidget& widget, const QPalette& light, const QPalette& dark, const QDir& folder,
              const QString& name) {
    for (const auto& [palette, suffix] : {std::pair{&light, "light"}, std::pair{&dark, "dark"}}) {
        QApplication::setPalette(*palette);
        QCoreApplication::processEvents();
        const QString path =
            folder.filePath(name + u'-' + QString::fromLatin1(suffix) + QStringLiteral(".png"));
        if (!widget.grab().save(path, "PNG")) {
            std::fprintf(stderr, "kova-panel-screenshot: cannot write %s\n", qUtf8Printable(path));
            return false;
        }
        std::printf("%s\n", qUtf8Printable(path));
    }
    return true;
}

DeckButton weeklyBackup() {
    DeckButton button;
    button.id = QUuid::createUuid();
    button.type = HubActionType::runScript;
    button.label = QString::fromUtf8("週次バックアップ");
    button.symbol = QStringLiteral("terminal");
    button.scriptPath = QStringLiteral("/home/aya/bin/backup.sh");
    button.schedule = QStringLiteral("weekly:5@07:30");
    return button;
}

ProfileDocument twoDecks() {
    DeckProfile finder = DeckTemplates::finder().makeProfile();
    finder.pages.first().buttons.append(weeklyBackup());
    return ProfileDocument{1, {finder, DeckTemplates::vscode().makeProfile()}, 0};
}

AppearanceSettings appearance() {
    return {QStringLiteral("cream"),
            QStringLiteral("washi"),
            QStringLiteral("glass"),
            QStringLiteral("medium"),
            true,
            false};
}

}  // namespace

bool saveEditorScreens(DeckSync& deckSync, PhoneConnection& phone, const QDir& folder,
                       const QPalette& light, const QPalette& dark) {
    HubMessage settings = HubMessage::make(HubMessageKind::settingsDoc);
    settings.profileDoc = twoDecks();
    settings.appearance = appearance();
    phone.send(settings);
    if (!settle([&] { return deckSync.latestAppearance().has_value(); })) {
        std::fprintf(stderr, "kova-panel-screenshot: the settings did not arrive\n");
        return false;
    }
    // A geometry remembered from an earlier run would change the pictures' size.
    QTemporaryDir scratch;
    QSettings windowSettings(scratch.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    EditorWindow window(deckSync, &windowSettings);
    window.show();
    settle([&] { return window.isVisible(); });
    window.view()->select(EditorSelection::profile(0));
    if (!saveBoth(window, light, dark, folder, QStringLiteral("editor"))) {
        return false;
    }

    const DeckButton backup =
        deckSync.latestProfileDoc()->profiles.first().pages.first().buttons.last();
    ButtonEditorSheet sheet(deckSync, ButtonEditContext{0, 0, backup}, &window);
    sheet.show();
    settle([&] { return sheet.isVisible(); });
    const bool sheetSaved = saveBoth(sheet, light, dark, folder, QStringLiteral("button-sheet"));
    sheet.reject();
    if (!sheetSaved) {
        return false;
    }

    window.view()->select(EditorSelection::appearance());
    return saveBoth(window, light, dark, folder, QStringLiteral("appearance"));
}

}  // namespace kova
