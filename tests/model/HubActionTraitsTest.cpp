#include <bitset>

#include <gtest/gtest.h>

#include "model/HubActionTraits.h"

namespace kova {
namespace {

using T = HubActionType;
using namespace Qt::StringLiterals;

// Where each type runs, the field it needs, and whether the phone only draws it.
struct TraitsCase {
    HubActionType type;
    bool onDesktop;
    ButtonParameter parameter;
    bool displayOnly;
};

TEST(HubActionTraits, EachTypeRunsWhereItDoesAndNeedsItsField) {
    const TraitsCase cases[] = {
        {T::launchApp, true, &DeckButton::bundleId, false},
        {T::keystroke, true, &DeckButton::keys, false},
        {T::runShortcut, true, &DeckButton::shortcutName, false},
        {T::runScript, true, &DeckButton::scriptPath, false},
        {T::typeText, true, nullptr, false},
        {T::openURL, true, &DeckButton::url, false},
        {T::openMobileApp, false, &DeckButton::scheme, false},
        {T::runIOSShortcut, false, &DeckButton::shortcutName, false},
        {T::clockDigital, false, nullptr, true},
        {T::clockAnalog, false, nullptr, true},
        {T::dateToday, false, nullptr, true},
        {T::clockPanel, false, nullptr, true},
    };
    ASSERT_EQ(std::size(cases), allCases<HubActionType>().size());
    for (const TraitsCase& c : cases) {
        SCOPED_TRACE(rawValue(c.type).toStdString());
        EXPECT_EQ(runsOnDesktop(c.type), c.onDesktop);
        EXPECT_EQ(parameterOf(c.type), c.parameter);
        EXPECT_EQ(isDisplayType(c.type), c.displayOnly);
    }
}

TEST(HubActionTraits, TheEditorOffersTheTypesItCanMakeInItsOrder) {
    const std::vector<HubActionType> expected{
        T::keystroke,   T::launchApp, T::runScript,     T::typeText,
        T::runShortcut, T::openURL,   T::openMobileApp, T::runIOSShortcut,
    };
    constexpr auto offered = offeredActionTypes();
    EXPECT_EQ(std::vector<HubActionType>(offered.begin(), offered.end()), expected);
}

// Each of `fields` holds "x" and its place among them: x0, x1, …
DeckButton buttonWith(HubActionType type, std::initializer_list<ButtonParameter> fields) {
    DeckButton button;
    button.type = type;
    int place = 0;
    for (const ButtonParameter field : fields) {
        button.*field = u"x"_s + QString::number(place++);
    }
    return button;
}

struct LogTargetCase {
    const char* name;
    DeckButton button;
    QString target;
};

TEST(HubActionTraits, TheLogNamesTheFirstOfBundleKeysAddressAndShortcutWhateverTheType) {
    const DeckButton emptyKeys = [] {
        DeckButton button;
        button.type = T::keystroke;
        button.keys = QString();
        button.url = u"u"_s;
        return button;
    }();
    const LogTargetCase cases[] = {
        {"launchApp", buttonWith(T::launchApp, {&DeckButton::bundleId}), u"x0"_s},
        {"keystroke", buttonWith(T::keystroke, {&DeckButton::keys}), u"x0"_s},
        {"openURL", buttonWith(T::openURL, {&DeckButton::url}), u"x0"_s},
        {"runShortcut", buttonWith(T::runShortcut, {&DeckButton::shortcutName}), u"x0"_s},
        {"runIOSShortcut", buttonWith(T::runIOSShortcut, {&DeckButton::shortcutName}), u"x0"_s},
        {"runScriptPathOnly", buttonWith(T::runScript, {&DeckButton::scriptPath}), u"-"_s},
        {"openMobileAppSchemeOnly", buttonWith(T::openMobileApp, {&DeckButton::scheme}), u"-"_s},
        {"typeText", buttonWith(T::typeText, {}), u"-"_s},
        {"clockPanel", buttonWith(T::clockPanel, {}), u"-"_s},
        {"emptyFieldCounts", emptyKeys, QString()},
        {"bundleBeforeKeys", buttonWith(T::keystroke, {&DeckButton::keys, &DeckButton::bundleId}),
         u"x1"_s},
        {"addressBeforeShortcut",
         buttonWith(T::runShortcut, {&DeckButton::shortcutName, &DeckButton::url}), u"x1"_s},
        {"keysBeforeAddress", buttonWith(T::openURL, {&DeckButton::url, &DeckButton::keys}),
         u"x1"_s},
        {"shortcutBeforeScript",
         buttonWith(T::runScript, {&DeckButton::scriptPath, &DeckButton::shortcutName}), u"x1"_s},
    };
    for (const LogTargetCase& c : cases) {
        EXPECT_EQ(logTarget(c.button), c.target) << c.name;
    }
}

// What the hub's event log named a button by before the traits described it.
QString loopOverFourFields(const DeckButton& button) {
    for (const auto* field : {&button.bundleId, &button.keys, &button.url, &button.shortcutName}) {
        if (*field) {
            return **field;
        }
    }
    return u"-"_s;
}

TEST(HubActionTraits, TheLogTargetIsTheOneOfTheFourFieldLoopForEveryTypeAndEveryFieldSet) {
    const ButtonParameter fields[] = {&DeckButton::bundleId,     &DeckButton::keys,
                                      &DeckButton::shortcutName, &DeckButton::url,
                                      &DeckButton::scheme,       &DeckButton::scriptPath};
    constexpr unsigned subsets = 1U << std::size(fields);
    for (HubActionType type : allCases<HubActionType>()) {
        for (unsigned subset = 0; subset < subsets; ++subset) {
            DeckButton button;
            button.type = type;
            for (std::size_t i = 0; i < std::size(fields); ++i) {
                if (std::bitset<std::size(fields)>(subset).test(i)) {
                    button.*fields[i] = QString::number(i);
                }
            }
            EXPECT_EQ(logTarget(button), loopOverFourFields(button))
                << rawValue(type).toStdString() << " fields " << subset;
        }
    }
}

}  // namespace
}  // namespace kova
