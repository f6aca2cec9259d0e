#pragma once

#include "EnumCases.h"

namespace kova {

// What a deck button does; travels as its raw text.
enum class HubActionType {
    launchApp,
    keystroke,
    runShortcut,
    runScript,
    typeText,
    openURL,
    openMobileApp,
    runIOSShortcut,
    clockDigital,
    clockAnalog,
    dateToday,
    clockPanel,
};

template <>
struct EnumCases<HubActionType> {
    using T = HubActionType;
    static constexpr auto cases = std::to_array<EnumCase<T>>({
        {T::launchApp, u"launchApp", "アプリ起動（Mac）"},
        {T::keystroke, u"keystroke", "キー操作（Mac）"},
        {T::runShortcut, u"runShortcut", "ショートカット実行（Mac）"},
        {T::runScript, u"runScript", "スクリプト実行（Mac）"},
        {T::typeText, u"typeText", "テキスト送信（Mac）"},
        {T::openURL, u"openURL", "URL・ファイルを開く"},
        {T::openMobileApp, u"openMobileApp", "アプリを開く（iPhone）"},
        {T::runIOSShortcut, u"runIOSShortcut", "ショートカット実行（iPhone）"},
        {T::clockDigital, u"clockDigital", "時計（デジタル）"},
        {T::clockAnalog, u"clockAnalog", "時計（アナログ）"},
        {T::dateToday, u"dateToday", "日付"},
        {T::clockPanel, u"clockPanel", "クロックパネル"},
    });
};

}  // namespace kova
