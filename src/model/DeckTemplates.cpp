#include "DeckTemplates.h"

#include <algorithm>
#include <span>

#include <QByteArrayView>
#include <QUuid>

#include "HubActionTraits.h"
#include "UserText.h"

namespace kova {

std::optional<QString> DeckTemplate::linkedBundleId() const {
    for (const auto& page : pages) {
        for (const auto& button : page.buttons) {
            if (button.type == HubActionType::launchApp) {
                return button.bundleId;
            }
        }
    }
    return std::nullopt;
}

DeckProfile DeckTemplate::makeProfile() const {
    DeckProfile profile;
    profile.id = QUuid::createUuid();
    profile.name = name;
    for (const auto& page : pages) {
        DeckPage copy = page;
        copy.id = QUuid::createUuid();
        for (auto& button : copy.buttons) {
            button.id = QUuid::createUuid();
        }
        profile.pages.append(std::move(copy));
    }
    profile.appBundleId = linkedBundleId();
    profile.symbol = symbol;
    return profile;
}

namespace DeckTemplates {
namespace {

using enum HubActionType;

// One button after the launcher. `parameter` fills the type's parameter field: `keys` for
// keystroke, `url` for openURL; typeText has none (the phone sends the text).
struct ButtonRow {
    HubActionType type;
    const char* label;
    const char* symbol;
    const char* parameter = nullptr;
};

// One template with its one page. The page starts with a launcher of `bundleId` that shows
// the template's symbol and `launchLabel`; `buttons` follow it.
struct TemplateRow {
    const char* name;
    const char* description;
    const char* symbol;
    const char* pageName;
    const char* bundleId;
    const char* launchLabel;
    std::span<const ButtonRow> buttons;
};

// The assistant's own web app: its address and, as the caption, its host name.
constexpr const char* claudeWebHost = "claude.ai";
constexpr const char* claudeWebUrl = "https://claude.ai";

// ---- 標準アプリ

constexpr ButtonRow notesButtons[] = {
    {keystroke, "新規メモ", "square.and.pencil", "cmd+n"},
    {typeText, "音声入力テキスト", "mic"},
    {keystroke, "チェックリスト", "checklist", "cmd+shift+l"},
    {keystroke, "タイトル書式", "textformat.size", "cmd+shift+t"},
    {keystroke, "全体検索", "magnifyingglass", "cmd+opt+f"},
};
constexpr TemplateRow notesRow{"メモ",
                               "新規メモ + iPhone 音声入力で口述メモ",
                               "note.text",
                               "メモ",
                               "com.apple.Notes",
                               "メモ",
                               notesButtons};

constexpr ButtonRow calendarButtons[] = {
    {keystroke, "新規イベント", "calendar.badge.plus", "cmd+n"},
    {keystroke, "今日へ", "scope", "cmd+t"},
    {keystroke, "日表示", "1.square", "cmd+1"},
    {keystroke, "週表示", "7.square", "cmd+2"},
    {keystroke, "月表示", "square.grid.3x3", "cmd+3"},
    {keystroke, "検索", "magnifyingglass", "cmd+f"},
};
constexpr TemplateRow calendarRow{"カレンダー",   "予定の確認と作成", "calendar",
                                  "カレンダー",   "com.apple.iCal",   "カレンダー",
                                  calendarButtons};

constexpr ButtonRow musicButtons[] = {
    {keystroke, "再生 / 停止", "playpause", "playpause"},
    {keystroke, "次の曲", "forward", "nexttrack"},
    {keystroke, "前の曲", "backward", "prevtrack"},
    {keystroke, "音量を上げる", "speaker.wave.3", "volumeup"},
    {keystroke, "音量を下げる", "speaker.wave.1", "volumedown"},
    {keystroke, "消音", "speaker.slash", "mute"},
    {keystroke, "ミニプレーヤー", "rectangle.on.rectangle", "cmd+shift+m"},
    {keystroke, "検索", "magnifyingglass", "cmd+f"},
};
constexpr TemplateRow musicRow{"ミュージック",    "再生コントロール", "music.note", "ミュージック",
                               "com.apple.Music", "ミュージック",     musicButtons};

constexpr ButtonRow finderButtons[] = {
    {keystroke, "新規ウィンドウ", "macwindow.badge.plus", "cmd+n"},
    {keystroke, "新規タブ", "plus.rectangle.on.rectangle", "cmd+t"},
    {keystroke, "クイックルック", "eye", "space"},
    {keystroke, "情報を見る", "info.circle", "cmd+i"},
    {keystroke, "ゴミ箱に入れる", "trash", "cmd+delete"},
    {keystroke, "検索", "magnifyingglass", "cmd+f"},
};
constexpr TemplateRow finderRow{"Finder",     "ファイル操作の基本", "folder",
                                "Finder",     "com.apple.finder",   "Finder",
                                finderButtons};

constexpr ButtonRow terminalButtons[] = {
    {keystroke, "新規ウィンドウ", "macwindow.badge.plus", "cmd+n"},
    {keystroke, "新規タブ", "plus.rectangle.on.rectangle", "cmd+t"},
    {keystroke, "画面を消去", "eraser", "cmd+k"},
    {keystroke, "中断 (Ctrl+C)", "stop.circle", "ctrl+c"},
    {keystroke, "検索", "magnifyingglass", "cmd+f"},
};
constexpr TemplateRow terminalRow{"ターミナル",   "シェル操作の手元スイッチ", "terminal",
                                  "ターミナル",   "com.apple.Terminal",       "ターミナル",
                                  terminalButtons};

// ---- ブラウザ

constexpr ButtonRow safariButtons[] = {
    {keystroke, "新規タブ", "plus.rectangle.on.rectangle", "cmd+t"},
    {keystroke, "タブを閉じる", "xmark.square", "cmd+w"},
    {keystroke, "再読み込み", "arrow.clockwise", "cmd+r"},
    {keystroke, "アドレスバー", "magnifyingglass", "cmd+l"},
    {keystroke, "リーダー表示", "doc.plaintext", "cmd+shift+r"},
    {keystroke, "ブックマーク追加", "star", "cmd+d"},
};
constexpr TemplateRow safariRow{"Safari",           "ブラウザ操作", "safari",     "Safari",
                                "com.apple.Safari", "Safari",       safariButtons};

constexpr ButtonRow chromeButtons[] = {
    {keystroke, "新規タブ", "plus.rectangle.on.rectangle", "cmd+t"},
    {keystroke, "タブを閉じる", "xmark.square", "cmd+w"},
    {keystroke, "閉じたタブを復元", "arrow.uturn.backward.square", "cmd+shift+t"},
    {keystroke, "再読み込み", "arrow.clockwise", "cmd+r"},
    {keystroke, "アドレスバー", "magnifyingglass", "cmd+l"},
    {keystroke, "ブックマーク追加", "star", "cmd+d"},
    {keystroke, "デベロッパーツール", "curlybraces", "cmd+opt+i"},
};
constexpr TemplateRow chromeRow{"Google Chrome",     "ブラウザ操作", "globe",      "Chrome",
                                "com.google.Chrome", "Chrome",       chromeButtons};

// ---- AI・開発

constexpr ButtonRow claudeButtons[] = {
    {keystroke, "新規チャット", "plus.bubble", "cmd+n"},
    {typeText, "音声入力テキスト", "mic"},
    {keystroke, "設定", "gearshape", "cmd+,"},
    {keystroke, "コピー", "doc.on.doc", "cmd+c"},
    {keystroke, "ペースト", "doc.on.clipboard", "cmd+v"},
    {openURL, claudeWebHost, "globe", claudeWebUrl},
};
constexpr TemplateRow claudeRow{"Claude",     "Claude デスクトップアプリの操作", "sparkle",
                                "Claude",     "com.anthropic.claudefordesktop",  "Claude",
                                claudeButtons};

constexpr ButtonRow cursorButtons[] = {
    {keystroke, "コマンドパレット", "command", "cmd+shift+p"},
    {keystroke, "AI チャット", "bubble.left", "cmd+l"},
    {typeText, "音声入力テキスト", "mic"},
    {keystroke, "インライン編集", "wand.and.rays", "cmd+k"},
    {keystroke, "ターミナル", "terminal", "ctrl+`"},
    {keystroke, "クイックオープン", "doc.text.magnifyingglass", "cmd+p"},
    {keystroke, "サイドバー", "sidebar.left", "cmd+b"},
    {keystroke, "保存", "square.and.arrow.down", "cmd+s"},
};
constexpr TemplateRow cursorRow{"Cursor",     "Cursor エディタのコーディング操作", "curlybraces",
                                "Cursor",     "com.todesktop.230313mzl4w4u92",     "Cursor",
                                cursorButtons};

constexpr ButtonRow vscodeButtons[] = {
    {keystroke, "コマンドパレット", "command", "cmd+shift+p"},
    {keystroke, "クイックオープン", "doc.text.magnifyingglass", "cmd+p"},
    {keystroke, "ターミナル", "terminal", "ctrl+`"},
    {keystroke, "サイドバー", "sidebar.left", "cmd+b"},
    {keystroke, "全体検索", "magnifyingglass", "cmd+shift+f"},
    {keystroke, "コメント切替", "text.bubble", "cmd+/"},
    {keystroke, "保存", "square.and.arrow.down", "cmd+s"},
};
constexpr TemplateRow vscodeRow{
    "VS Code",    "コーディングの基本操作", "chevron.left.forwardslash.chevron.right",
    "VS Code",    "com.microsoft.VSCode",   "VS Code",
    vscodeButtons};

constexpr ButtonRow intellijButtons[] = {
    {keystroke, "どこでも検索", "magnifyingglass.circle", "shift shift"},
    {keystroke, "実行", "play", "ctrl+r"},
    {keystroke, "デバッグ", "ladybug", "ctrl+d"},
    {keystroke, "ビルド", "hammer", "cmd+f9"},
    {keystroke, "アクション検索", "command", "cmd+shift+a"},
    {keystroke, "最近のファイル", "clock.arrow.circlepath", "cmd+e"},
    {keystroke, "コード整形", "text.alignleft", "cmd+opt+l"},
    {keystroke, "ターミナル", "terminal", "opt+f12"},
};
constexpr TemplateRow intellijRow{"IntelliJ IDEA", "JetBrains IDE の基本操作", "curlybraces",
                                  "IntelliJ",      "com.jetbrains.intellij",   "IntelliJ IDEA",
                                  intellijButtons};

constexpr ButtonRow zedButtons[] = {
    {keystroke, "コマンドパレット", "command", "cmd+shift+p"},
    {keystroke, "クイックオープン", "doc.text.magnifyingglass", "cmd+p"},
    {keystroke, "全体検索", "magnifyingglass", "cmd+shift+f"},
    {keystroke, "アシスタント", "sparkle", "cmd+shift+/"},
    {keystroke, "ターミナル", "terminal", "ctrl+`"},
    {keystroke, "保存", "square.and.arrow.down", "cmd+s"},
};
constexpr TemplateRow zedRow{
    "Zed", "Zed エディタの基本操作", "bolt.square", "Zed", "dev.zed.Zed", "Zed", zedButtons};

constexpr ButtonRow xcodeButtons[] = {
    {keystroke, "実行", "play", "cmd+r"},
    {keystroke, "ビルド", "hammer.circle", "cmd+b"},
    {keystroke, "停止", "stop", "cmd+."},
    {keystroke, "テスト", "checkmark.diamond", "cmd+u"},
    {keystroke, "クイックオープン", "doc.text.magnifyingglass", "cmd+shift+o"},
    {keystroke, "コメント切替", "text.bubble", "cmd+/"},
    {keystroke, "保存", "square.and.arrow.down", "cmd+s"},
};
constexpr TemplateRow xcodeRow{
    "Xcode", "iOS・Mac アプリ開発", "hammer", "Xcode", "com.apple.dt.Xcode", "Xcode", xcodeButtons};

// ---- ノート・デザイン

constexpr ButtonRow obsidianButtons[] = {
    {keystroke, "クイックスイッチャー", "arrow.left.arrow.right", "cmd+o"},
    {keystroke, "コマンドパレット", "command", "cmd+p"},
    {keystroke, "新規ノート", "square.and.pencil", "cmd+n"},
    {keystroke, "全体検索", "magnifyingglass", "cmd+shift+f"},
    {keystroke, "リンク挿入", "link", "cmd+k"},
    {keystroke, "編集 / 閲覧切替", "eye", "cmd+e"},
};
constexpr TemplateRow obsidianRow{"Obsidian",     "ノート・ナレッジ管理", "diamond",
                                  "Obsidian",     "md.obsidian",          "Obsidian",
                                  obsidianButtons};

constexpr ButtonRow figmaButtons[] = {
    {keystroke, "フレーム", "rectangle.dashed", "f"},
    {keystroke, "テキスト", "textformat", "t"},
    {keystroke, "コメント", "text.bubble", "c"},
    {keystroke, "複製", "plus.square.on.square", "cmd+d"},
    {keystroke, "グループ", "square.stack", "cmd+g"},
    {keystroke, "コンポーネント作成", "puzzlepiece", "cmd+opt+k"},
    {keystroke, "書き出し", "square.and.arrow.up", "cmd+shift+e"},
};
constexpr TemplateRow figmaRow{"Figma",     "デザイン作業の基本操作", "square.on.circle",
                               "Figma",     "com.figma.Desktop",      "Figma",
                               figmaButtons};

// ---- 映像・音楽制作

constexpr ButtonRow finalcutButtons[] = {
    {keystroke, "再生 / 停止", "playpause", "space"},
    {keystroke, "ブレード", "scissors", "cmd+b"},
    {keystroke, "イン点", "i.circle", "i"},
    {keystroke, "アウト点", "o.circle", "o"},
    {keystroke, "書き出し", "square.and.arrow.up", "cmd+e"},
    {keystroke, "取り消す", "arrow.uturn.backward", "cmd+z"},
};
constexpr TemplateRow finalcutRow{"Final Cut Pro", "動画編集の基本操作", "film.stack",
                                  "Final Cut",     "com.apple.FinalCut", "Final Cut Pro",
                                  finalcutButtons};

constexpr ButtonRow premiereButtons[] = {
    {keystroke, "再生 / 停止", "playpause", "space"},
    {keystroke, "編集点を追加", "scissors", "cmd+k"},
    {keystroke, "イン点", "i.circle", "i"},
    {keystroke, "アウト点", "o.circle", "o"},
    {keystroke, "書き出し", "square.and.arrow.up", "cmd+m"},
    {keystroke, "取り消す", "arrow.uturn.backward", "cmd+z"},
    {keystroke, "保存", "square.and.arrow.down", "cmd+s"},
};
constexpr TemplateRow premiereRow{"Premiere Pro", "動画編集の基本操作",    "film",
                                  "Premiere",     "com.adobe.PremierePro", "Premiere Pro",
                                  premiereButtons};

constexpr ButtonRow davinciButtons[] = {
    {keystroke, "再生 / 停止", "playpause", "space"},
    {keystroke, "ブレード", "scissors", "cmd+b"},
    {keystroke, "イン点", "i.circle", "i"},
    {keystroke, "アウト点", "o.circle", "o"},
    {keystroke, "取り消す", "arrow.uturn.backward", "cmd+z"},
    {keystroke, "保存", "square.and.arrow.down", "cmd+s"},
};
constexpr TemplateRow davinciRow{"DaVinci Resolve",
                                 "カラー・編集の基本操作",
                                 "camera.filters",
                                 "DaVinci",
                                 "com.blackmagic-design.DaVinciResolve",
                                 "DaVinci",
                                 davinciButtons};

constexpr ButtonRow logicButtons[] = {
    {keystroke, "再生 / 停止", "playpause", "space"},
    {keystroke, "録音", "record.circle", "r"},
    {keystroke, "サイクル", "repeat", "c"},
    {keystroke, "メトロノーム", "metronome", "k"},
    {keystroke, "バウンス", "square.and.arrow.up", "cmd+b"},
    {keystroke, "取り消す", "arrow.uturn.backward", "cmd+z"},
    {keystroke, "保存", "square.and.arrow.down", "cmd+s"},
};
constexpr TemplateRow logicRow{"Logic Pro",         "DTM の基本操作", "music.note", "Logic",
                               "com.apple.logic10", "Logic Pro",      logicButtons};

// ---- 仕事・会議

constexpr ButtonRow zoomButtons[] = {
    {keystroke, "ミュート切替", "mic.slash", "cmd+shift+a"},
    {keystroke, "ビデオ切替", "video.slash", "cmd+shift+v"},
    {keystroke, "画面共有", "rectangle.on.rectangle", "cmd+shift+s"},
    {keystroke, "手を挙げる", "hand.raised", "opt+y"},
};
constexpr TemplateRow zoomRow{"Zoom",        "会議中の即操作", "video",    "Zoom",
                              "us.zoom.xos", "Zoom",           zoomButtons};

constexpr ButtonRow teamsButtons[] = {
    {keystroke, "ミュート切替", "mic.slash", "cmd+shift+m"},
    {keystroke, "ビデオ切替", "video.slash", "cmd+shift+o"},
    {keystroke, "手を挙げる", "hand.raised", "cmd+shift+k"},
    {keystroke, "退出", "phone.down", "cmd+shift+h"},
    {keystroke, "検索", "magnifyingglass", "cmd+e"},
};
constexpr TemplateRow teamsRow{
    "Teams", "会議中の即操作", "person.2", "Teams", "com.microsoft.teams2", "Teams", teamsButtons};

constexpr ButtonRow powerpointButtons[] = {
    {keystroke, "新規スライド", "plus.square", "cmd+shift+n"},
    {keystroke, "最初から再生", "play", "cmd+shift+return"},
    {keystroke, "現在から再生", "play.circle", "cmd+return"},
    {keystroke, "取り消す", "arrow.uturn.backward", "cmd+z"},
    {keystroke, "保存", "square.and.arrow.down", "cmd+s"},
};
constexpr TemplateRow powerpointRow{
    "PowerPoint",     "スライド作成と発表",       "rectangle.on.rectangle.angled",
    "PowerPoint",     "com.microsoft.Powerpoint", "PowerPoint",
    powerpointButtons};

constexpr ButtonRow excelButtons[] = {
    {keystroke, "オート SUM", "plus.forwardslash.minus", "cmd+shift+t"},
    {keystroke, "セルを編集", "pencil", "ctrl+u"},
    {keystroke, "今日の日付", "calendar", "ctrl+;"},
    {keystroke, "フィルター", "line.3.horizontal.decrease", "cmd+shift+f"},
    {keystroke, "検索", "magnifyingglass", "cmd+f"},
    {keystroke, "保存", "square.and.arrow.down", "cmd+s"},
};
constexpr TemplateRow excelRow{"Excel",     "表計算の基本操作",    "tablecells",
                               "Excel",     "com.microsoft.Excel", "Excel",
                               excelButtons};

constexpr ButtonRow wordButtons[] = {
    {keystroke, "太字", "bold", "cmd+b"},
    {keystroke, "斜体", "italic", "cmd+i"},
    {keystroke, "下線", "underline", "cmd+u"},
    {keystroke, "中央揃え", "text.aligncenter", "cmd+e"},
    {keystroke, "検索", "magnifyingglass", "cmd+f"},
    {keystroke, "保存", "square.and.arrow.down", "cmd+s"},
};
constexpr TemplateRow wordRow{
    "Word", "文書作成の基本操作", "doc.text", "Word", "com.microsoft.Word", "Word", wordButtons};

// ---- Building

// Japanese texts go through the localisation lookup; Latin-only texts (product names, the
// web app's host name) are used as they are.
QString libraryText(const char* utf8) {
    const QByteArrayView bytes(utf8);
    const bool latinOnly = std::all_of(bytes.begin(), bytes.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return latinOnly ? QString::fromLatin1(bytes) : userText(utf8);
}

DeckButton makeButton(HubActionType type, const char* label, const char* symbol) {
    DeckButton button;
    button.id = QUuid::createUuid();
    button.type = type;
    button.label = libraryText(label);
    button.symbol = QString::fromUtf8(symbol);
    return button;
}

DeckButton makeButton(const ButtonRow& row) {
    DeckButton button = makeButton(row.type, row.label, row.symbol);
    if (const ButtonParameter field = parameterOf(row.type)) {
        button.*field = QString::fromUtf8(row.parameter);
    }
    return button;
}

DeckTemplate makeTemplate(const TemplateRow& row) {
    DeckPage page;
    page.id = QUuid::createUuid();
    page.name = libraryText(row.pageName);
    DeckButton launcher = makeButton(launchApp, row.launchLabel, row.symbol);
    launcher.bundleId = QString::fromUtf8(row.bundleId);
    page.buttons.append(std::move(launcher));
    for (const ButtonRow& button : row.buttons) {
        page.buttons.append(makeButton(button));
    }
    return DeckTemplate{.name = libraryText(row.name),
                        .description = libraryText(row.description),
                        .symbol = QString::fromUtf8(row.symbol),
                        .pages = {std::move(page)}};
}

// One static per row: each template is built on its first use, once, even when several
// threads ask at the same time.
template <const TemplateRow& row>
const DeckTemplate& builtOnce() {
    static const DeckTemplate value = makeTemplate(row);
    return value;
}

}  // namespace

const DeckTemplate& notes() {
    return builtOnce<notesRow>();
}

const DeckTemplate& calendar() {
    return builtOnce<calendarRow>();
}

const DeckTemplate& music() {
    return builtOnce<musicRow>();
}

const DeckTemplate& finder() {
    return builtOnce<finderRow>();
}

const DeckTemplate& terminal() {
    return builtOnce<terminalRow>();
}

const DeckTemplate& safari() {
    return builtOnce<safariRow>();
}

const DeckTemplate& chrome() {
    return builtOnce<chromeRow>();
}

const DeckTemplate& claude() {
    return builtOnce<claudeRow>();
}

const DeckTemplate& cursor() {
    return builtOnce<cursorRow>();
}

const DeckTemplate& vscode() {
    return builtOnce<vscodeRow>();
}

const DeckTemplate& intellij() {
    return builtOnce<intellijRow>();
}

const DeckTemplate& zed() {
    return builtOnce<zedRow>();
}

const DeckTemplate& xcode() {
    return builtOnce<xcodeRow>();
}

const DeckTemplate& obsidian() {
    return builtOnce<obsidianRow>();
}

const DeckTemplate& figma() {
    return builtOnce<figmaRow>();
}

const DeckTemplate& finalcut() {
    return builtOnce<finalcutRow>();
}

const DeckTemplate& premiere() {
    return builtOnce<premiereRow>();
}

const DeckTemplate& davinci() {
    return builtOnce<davinciRow>();
}

const DeckTemplate& logic() {
    return builtOnce<logicRow>();
}

const DeckTemplate& zoom() {
    return builtOnce<zoomRow>();
}

const DeckTemplate& teams() {
    return builtOnce<teamsRow>();
}

const DeckTemplate& powerpoint() {
    return builtOnce<powerpointRow>();
}

const DeckTemplate& excel() {
    return builtOnce<excelRow>();
}

const DeckTemplate& word() {
    return builtOnce<wordRow>();
}

const QList<DeckTemplateCategory>& categories() {
    static const QList<DeckTemplateCategory> value{
        {libraryText("標準アプリ"), {notes(), calendar(), music(), finder(), terminal()}},
        {libraryText("ブラウザ"), {safari(), chrome()}},
        {libraryText("AI・開発"), {claude(), cursor(), vscode(), intellij(), zed(), xcode()}},
        {libraryText("ノート・デザイン"), {obsidian(), figma()}},
        {libraryText("映像・音楽制作"), {finalcut(), premiere(), davinci(), logic()}},
        {libraryText("仕事・会議"), {zoom(), teams(), powerpoint(), excel(), word()}},
    };
    return value;
}

}  // namespace DeckTemplates
}  // namespace kova
