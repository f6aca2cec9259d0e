#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "editor/AppearanceEditorPane.h"
#include "style/KOVATheme.h"

namespace kova {

// Failure messages show the record field by field.
inline void PrintTo(const AppearanceSettings& record, std::ostream* out) {
    *out << '{' << record.themeRaw.toStdString() << ", " << record.wallpaperRaw.toStdString()
         << ", " << record.surfaceRaw.toStdString() << ", " << record.buttonSizeRaw.toStdString()
         << ", showLabels " << record.showLabels << ", keepAwake " << record.keepAwake << '}';
}

namespace {

QString japanese(const char* text) {
    return QString::fromUtf8(text);
}

class AppearanceEditorPaneTest : public EditorFixture {
  protected:
    void showPane() {
        pane = std::make_unique<AppearanceEditorPane>(deckSync);
        pane->resize(640, 480);
        pane->show();
    }

    void TearDown() override {
        pane.reset();
        EditorFixture::TearDown();
    }

    template <typename W>
    W* child(const char* name) const {
        auto* found = pane->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // What the picker's popup does when the user picks the row showing `name`.
    void pick(const char* picker, const char* name) {
        auto* box = child<QComboBox>(picker);
        const int row = box->findText(japanese(name));
        ASSERT_GE(row, 0) << name;
        box->setCurrentIndex(row);
    }

    void flip(const char* control) { child<QAbstractButton>(control)->click(); }

    static AppearanceSettings unknownWallpaper() {
        AppearanceSettings record = creamAppearance();
        record.wallpaperRaw = QStringLiteral("aurora");
        return record;
    }

    std::unique_ptr<AppearanceEditorPane> pane;
};

TEST_F(AppearanceEditorPaneTest, WaitsWithOnlyTheWaitingTextUntilTheRecordArrives) {
    showPane();
    auto* waiting = child<QLabel>("waiting");
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(waiting->text(), japanese("iPhone から外観設定を取得中…"));
    EXPECT_EQ(waiting->palette().color(QPalette::WindowText), KOVATheme::text3());
    EXPECT_EQ(waiting->alignment(), Qt::AlignCenter);
    EXPECT_EQ(pane->palette().color(QPalette::Window), KOVATheme::bg());
    EXPECT_TRUE(pane->findChildren<QComboBox*>().isEmpty());
    EXPECT_TRUE(pane->findChildren<QAbstractButton*>().isEmpty());
    // The pane does not ask for the record itself.
    EXPECT_TRUE(nothingMoreSent());

    phoneSends(std::nullopt, creamAppearance());
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_EQ(pane->findChildren<QComboBox*>().size(), 4);
    EXPECT_EQ(pane->findChildren<QAbstractButton*>().size(), 2);
}

TEST_F(AppearanceEditorPaneTest, FormShowsTheRecordLabelledTopToBottomWithTheNoteLast) {
    phoneSends(std::nullopt, creamAppearance());
    showPane();
    EXPECT_EQ(child<QComboBox>("theme")->currentText(), japanese("クリーム"));
    EXPECT_EQ(child<QComboBox>("wallpaper")->currentText(), japanese("なし"));
    EXPECT_EQ(child<QComboBox>("surface")->currentText(), japanese("ガラス"));
    EXPECT_EQ(child<QComboBox>("buttonSize")->currentText(), japanese("中"));
    EXPECT_TRUE(child<QAbstractButton>("showLabels")->isChecked());
    EXPECT_FALSE(child<QAbstractButton>("keepAwake")->isChecked());

    const std::pair<const char*, const char*> rows[] = {{"theme", "テーマ"},
                                                        {"wallpaper", "壁紙"},
                                                        {"surface", "ボタンの質感"},
                                                        {"buttonSize", "ボタンサイズ"},
                                                        {"showLabels", "ラベルを表示"},
                                                        {"keepAwake", "画面をスリープさせない"}};
    int above = -1;
    for (const auto& [control, label] : rows) {
        auto* field = child<QWidget>(control);
        const auto labels = pane->findChildren<QLabel*>();
        const auto title = std::find_if(labels.begin(), labels.end(),
                                        [field](QLabel* each) { return each->buddy() == field; });
        ASSERT_NE(title, labels.end()) << control;
        EXPECT_EQ((*title)->text(), japanese(label));
        EXPECT_GT(field->mapTo(pane.get(), QPoint()).y(), above) << control;
        above = field->mapTo(pane.get(), QPoint()).y();
    }
    auto* note = child<QLabel>("note");
    EXPECT_EQ(note->text(), japanese("写真壁紙の画像選択は iPhone 側で行えます。"));
    EXPECT_EQ(note->font().pixelSize(), 12);
    EXPECT_EQ(note->palette().color(QPalette::WindowText), KOVATheme::text2());
    EXPECT_GT(note->mapTo(pane.get(), QPoint()).y(), above);
}

TEST_F(AppearanceEditorPaneTest, ControlsStandInOneStraightColumnOnAGroupedPanel) {
    phoneSends(std::nullopt, creamAppearance());
    showPane();
    QCoreApplication::processEvents();
    auto* group = child<QWidget>("group");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->autoFillBackground());
    EXPECT_EQ(group->palette().color(QPalette::Window), KOVATheme::bgSub());

    const auto titleOf = [this](QWidget* control) -> QLabel* {
        for (QLabel* label : pane->findChildren<QLabel*>()) {
            if (label->buddy() == control) {
                return label;
            }
        }
        ADD_FAILURE() << "no title for " << control->objectName().toStdString();
        return nullptr;
    };
    std::optional<int> pickerWidth;
    std::optional<int> controlLeft;
    for (const char* name : {"theme", "wallpaper", "surface", "buttonSize"}) {
        auto* picker = child<QComboBox>(name);
        EXPECT_EQ(picker->parentWidget(), group) << name;
        EXPECT_EQ(picker->width(), pickerWidth.value_or(picker->width())) << name;
        pickerWidth = picker->width();
    }
    for (const char* name :
         {"theme", "wallpaper", "surface", "buttonSize", "showLabels", "keepAwake"}) {
        auto* control = child<QWidget>(name);
        QLabel* title = titleOf(control);
        ASSERT_NE(title, nullptr);
        const QRect field = control->geometry();
        const QRect text = title->geometry();
        EXPECT_LE(std::abs(field.center().y() - text.center().y()), 1) << name;
        EXPECT_GE(field.left() - text.right(), 12) << name << ": the title touches its control";
        EXPECT_EQ(field.left(), controlLeft.value_or(field.left())) << name;
        controlLeft = field.left();
    }
}

// Each picker lists its enumeration's display names in order, each standing for its raw text.
struct PickerItems {
    const char* picker;
    std::vector<std::pair<const char*, const char*>> items;  // display name, raw text
};

void PrintTo(const PickerItems& items, std::ostream* out) {
    *out << items.picker;
}

class AppearancePickerItems : public AppearanceEditorPaneTest,
                              public ::testing::WithParamInterface<PickerItems> {};

TEST_P(AppearancePickerItems, ListEveryCaseInOrder) {
    phoneSends(std::nullopt, creamAppearance());
    showPane();
    auto* box = child<QComboBox>(GetParam().picker);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), static_cast<int>(GetParam().items.size()));
    for (int row = 0; row < box->count(); ++row) {
        EXPECT_EQ(box->itemText(row), japanese(GetParam().items[row].first));
        EXPECT_EQ(box->itemData(row).toString(), japanese(GetParam().items[row].second));
    }
}

INSTANTIATE_TEST_SUITE_P(
    AppearanceEditorPane, AppearancePickerItems,
    ::testing::Values(
        PickerItems{"theme", {{"クリーム", "cream"}, {"紙白", "paper"}, {"ダーク", "darkTile"}}},
        PickerItems{"wallpaper",
                    {{"なし", "none"},
                     {"ウォールナット", "walnut"},
                     {"和紙", "washi"},
                     {"ナチュラルウッド", "naturalWood"},
                     {"ホワイトアッシュ", "whiteAsh"},
                     {"カフェ", "cafe"},
                     {"写真", "photo"}}},
        PickerItems{"surface", {{"スタンダード", "solid"}, {"ガラス", "glass"}}},
        PickerItems{"buttonSize", {{"小", "small"}, {"中", "medium"}, {"大", "large"}}}),
    [](const auto& info) { return std::string(info.param.picker); });

// One user change: the whole record goes to the phone once, with only that field changed, and
// it is kept as the latest record.
struct UserChange {
    const char* control;
    const char* row;  // the picker's row to pick; none: the switch is flipped
    std::function<void(AppearanceSettings&)> change;
};

void PrintTo(const UserChange& change, std::ostream* out) {
    *out << change.control;
}

class AppearanceUserChange : public AppearanceEditorPaneTest,
                             public ::testing::WithParamInterface<UserChange> {};

TEST_P(AppearanceUserChange, PushesTheWholeRecordOnceWithOnlyThatField) {
    phoneSends(std::nullopt, creamAppearance());
    showPane();
    if (GetParam().row != nullptr) {
        pick(GetParam().control, GetParam().row);
    } else {
        flip(GetParam().control);
    }
    AppearanceSettings expected = creamAppearance();
    GetParam().change(expected);
    EXPECT_EQ(pushedAppearance(), expected);
    EXPECT_EQ(deckSync.latestAppearance(), expected);
    EXPECT_TRUE(nothingMoreSent());
}

INSTANTIATE_TEST_SUITE_P(
    AppearanceEditorPane, AppearanceUserChange,
    ::testing::Values(
        UserChange{"theme", "ダーク", [](auto& r) { r.themeRaw = QStringLiteral("darkTile"); }},
        UserChange{"wallpaper", "和紙", [](auto& r) { r.wallpaperRaw = QStringLiteral("washi"); }},
        UserChange{"surface", "スタンダード",
                   [](auto& r) { r.surfaceRaw = QStringLiteral("solid"); }},
        UserChange{"buttonSize", "大", [](auto& r) { r.buttonSizeRaw = QStringLiteral("large"); }},
        UserChange{"keepAwake", nullptr, [](auto& r) { r.keepAwake = true; }},
        UserChange{"showLabels", nullptr, [](auto& r) { r.showLabels = false; }}),
    [](const auto& info) { return std::string(info.param.control); });

TEST_F(AppearanceEditorPaneTest, UnknownWallpaperShowsNoChoiceAndIsSentBackUnchanged) {
    phoneSends(std::nullopt, unknownWallpaper());
    showPane();
    auto* wallpaper = child<QComboBox>("wallpaper");
    EXPECT_EQ(wallpaper->currentIndex(), -1);
    EXPECT_TRUE(wallpaper->currentText().isEmpty());

    pick("buttonSize", "大");
    AppearanceSettings expected = unknownWallpaper();
    expected.buttonSizeRaw = QStringLiteral("large");
    EXPECT_EQ(pushedAppearance(), expected);
    EXPECT_EQ(wallpaper->currentIndex(), -1);

    // Picking a case replaces the unknown text.
    pick("wallpaper", "カフェ");
    expected.wallpaperRaw = QStringLiteral("cafe");
    EXPECT_EQ(pushedAppearance(), expected);
}

TEST_F(AppearanceEditorPaneTest, TwoQuickChangesPushTwiceTheSecondBuiltOnTheFirst) {
    phoneSends(std::nullopt, creamAppearance());
    showPane();
    pick("theme", "ダーク");
    flip("keepAwake");

    AppearanceSettings first = creamAppearance();
    first.themeRaw = QStringLiteral("darkTile");
    EXPECT_EQ(pushedAppearance(), first);
    AppearanceSettings second = first;
    second.keepAwake = true;
    EXPECT_EQ(pushedAppearance(), second);
    EXPECT_EQ(child<QComboBox>("theme")->currentText(), japanese("ダーク"));
    EXPECT_TRUE(nothingMoreSent());
}

TEST_F(AppearanceEditorPaneTest, RecordFromThePhoneReplacesTheValuesAndPushesNothing) {
    phoneSends(std::nullopt, creamAppearance());
    showPane();
    const AppearanceSettings newer{QStringLiteral("paper"),
                                   QStringLiteral("walnut"),
                                   QStringLiteral("solid"),
                                   QStringLiteral("small"),
                                   false,
                                   true};
    phoneSends(std::nullopt, newer);
    EXPECT_EQ(child<QComboBox>("theme")->currentText(), japanese("紙白"));
    EXPECT_EQ(child<QComboBox>("wallpaper")->currentText(), japanese("ウォールナット"));
    EXPECT_EQ(child<QComboBox>("surface")->currentText(), japanese("スタンダード"));
    EXPECT_EQ(child<QComboBox>("buttonSize")->currentText(), japanese("小"));
    EXPECT_FALSE(child<QAbstractButton>("showLabels")->isChecked());
    EXPECT_TRUE(child<QAbstractButton>("keepAwake")->isChecked());
    EXPECT_TRUE(nothingMoreSent());
    EXPECT_EQ(deckSync.latestAppearance(), newer);
}

}  // namespace
}  // namespace kova
