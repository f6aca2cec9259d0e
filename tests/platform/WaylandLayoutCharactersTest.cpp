#include <memory>
#include <string>
#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include "platform/wayland/WaylandLayoutCharacters.h"

namespace kova {
namespace {

// The keymap a compositor would hand its clients for this layout.
std::string keymapText(const char* layout) {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
    const xkb_rule_names names{
        .rules = "evdev", .model = "pc105", .layout = layout, .variant = "", .options = ""};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
        &xkb_keymap_unref);
    if (!keymap) {
        return {};
    }
    std::unique_ptr<char, decltype(&free)> text(
        xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &free);
    return text.get();
}

TEST(WaylandLayoutCharacters, KnowsEveryCharacterOfTheLayoutByItsOwnKeysym) {
    const auto us = WaylandLayoutCharacters::fromKeymap(keymapText("us").c_str());
    ASSERT_TRUE(us);
    EXPECT_EQ(us->keysymFor(U'a'), Keysym{XKB_KEY_a});
    EXPECT_EQ(us->keysymFor(U'A'), Keysym{XKB_KEY_A});  // Shift's level counts
    EXPECT_EQ(us->keysymFor(U'$'), Keysym{XKB_KEY_dollar});
    EXPECT_FALSE(us->keysymFor(U'ß'));
    EXPECT_FALSE(us->keysymFor(U'日'));

    // AltGr's level too, with the layout's keysym for the character.
    const auto german = WaylandLayoutCharacters::fromKeymap(keymapText("de").c_str());
    ASSERT_TRUE(german);
    EXPECT_EQ(german->keysymFor(U'€'), Keysym{XKB_KEY_EuroSign});
    EXPECT_EQ(german->keysymFor(U'ß'), Keysym{XKB_KEY_ssharp});
    EXPECT_FALSE(german->keysymFor(U'日'));
}

TEST(WaylandLayoutCharacters, AKeymapThatDoesNotCompileGivesNoLayout) {
    EXPECT_FALSE(WaylandLayoutCharacters::fromKeymap("xkb_keymap { nonsense"));
}

}  // namespace
}  // namespace kova
