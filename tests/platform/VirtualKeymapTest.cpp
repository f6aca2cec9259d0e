#include <array>
#include <memory>
#include <vector>
#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include "platform/Keysyms.h"
#include "platform/wayland/VirtualKeymap.h"

namespace kova {
namespace {

// The keymap as a Wayland client reads it: compiled by xkbcommon, keys looked up with the
// modifiers the virtual keyboard sends.
class CompiledKeymap {
  public:
    explicit CompiledKeymap(const VirtualKeymap& keymap)
        : m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref),
          m_keymap(
              xkb_keymap_new_from_string(m_context.get(), keymap.text().c_str(),
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS),
              &xkb_keymap_unref),
          m_state(m_keymap ? xkb_state_new(m_keymap.get()) : nullptr, &xkb_state_unref) {}

    bool compiled() const { return m_state != nullptr; }

    Keysym keysymAt(std::uint32_t keycode, std::uint32_t modifiers) {
        xkb_state_update_mask(m_state.get(), modifiers, 0, 0, 0, 0, 0);
        return xkb_state_key_get_one_sym(m_state.get(), keycode);
    }

    bool isActive(const char* modifier, std::uint32_t mask) {
        xkb_state_update_mask(m_state.get(), mask, 0, 0, 0, 0, 0);
        return xkb_state_mod_name_is_active(m_state.get(), modifier, XKB_STATE_MODS_EFFECTIVE) == 1;
    }

  private:
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> m_context;
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> m_keymap;
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> m_state;
};

Keysym readBack(CompiledKeymap& compiled, const VirtualKeymap& keymap, Keysym keysym) {
    const auto place = keymap.placeOf(keysym);
    if (!place) {
        return XKB_KEY_NoSymbol;
    }
    return compiled.keysymAt(place->keycode, place->shifted ? VirtualKeymap::shiftMask : 0);
}

TEST(VirtualKeymap, EveryKeyOfADeckIsOnItAndReadsBackAsItself) {
    const VirtualKeymap keymap;
    CompiledKeymap compiled(keymap);
    ASSERT_TRUE(compiled.compiled()) << keymap.text();
    for (const Keysym keysym : keysymsOfEveryKey()) {
        EXPECT_EQ(readBack(compiled, keymap, keysym), keysym) << std::hex << keysym;
    }
}

// Clients that go by the key's position (web pages' KeyboardEvent.code, editors' shortcuts)
// see the key of a US keyboard.
TEST(VirtualKeymap, PutsKeysWhereAUsKeyboardHasThem) {
    const VirtualKeymap keymap;
    const std::vector<std::pair<Keysym, VirtualKeymap::Place>> table{
        {XKB_KEY_a, {38, false}},
        {XKB_KEY_c, {54, false}},
        {XKB_KEY_4, {13, false}},
        {XKB_KEY_dollar, {13, true}},
        {XKB_KEY_A, {38, true}},
        {XKB_KEY_Return, {36, false}},
        {XKB_KEY_Control_L, {37, false}},
        {XKB_KEY_Shift_L, {50, false}},
        {XKB_KEY_Alt_L, {64, false}},
        {XKB_KEY_F12, {96, false}},
        {XKB_KEY_XF86AudioRaiseVolume, {123, false}},
    };
    for (const auto& [keysym, place] : table) {
        EXPECT_EQ(keymap.placeOf(keysym), place) << std::hex << keysym;
    }
}

TEST(VirtualKeymap, TheModifiersItSendsAreShiftControlAndAlt) {
    const VirtualKeymap keymap;
    CompiledKeymap compiled(keymap);
    ASSERT_TRUE(compiled.compiled());
    EXPECT_TRUE(compiled.isActive(XKB_MOD_NAME_SHIFT, VirtualKeymap::shiftMask));
    EXPECT_TRUE(compiled.isActive(XKB_MOD_NAME_CTRL, VirtualKeymap::controlMask));
    EXPECT_TRUE(compiled.isActive(XKB_MOD_NAME_ALT, VirtualKeymap::altMask));
    EXPECT_TRUE(compiled.isActive(XKB_MOD_NAME_CAPS, VirtualKeymap::lockMask));
    // Shift gives the key's second level; Control leaves the key as it is.
    EXPECT_EQ(compiled.keysymAt(13, VirtualKeymap::shiftMask | VirtualKeymap::controlMask),
              Keysym{XKB_KEY_dollar});
    EXPECT_EQ(compiled.keysymAt(54, VirtualKeymap::controlMask), Keysym{XKB_KEY_c});
}

TEST(VirtualKeymap, CharactersGetKeysOfTheirOwnOnceEach) {
    const std::vector<Keysym> characters{
        keysymForCodePoint(U'日'), keysymForCodePoint(U'本'),     keysymForCodePoint(U'日'),
        keysymForCodePoint(U'😀'),  keysymForCodePoint(U'\u0301'), XKB_KEY_a,  // a is a deck key
        keysymForCodePoint(U'é')};
    const VirtualKeymap keymap(characters);
    CompiledKeymap compiled(keymap);
    ASSERT_TRUE(compiled.compiled()) << keymap.text();
    EXPECT_EQ(keymap.characters().size(), 5u);
    for (const Keysym keysym : characters) {
        EXPECT_EQ(readBack(compiled, keymap, keysym), keysym) << std::hex << keysym;
    }
    EXPECT_TRUE(keymap.holds(characters));
    EXPECT_FALSE(keymap.holds(std::array{keysymForCodePoint(U'語')}));
    // The deck's keys stay where they are, whatever characters join them.
    EXPECT_EQ(keymap.placeOf(XKB_KEY_c), VirtualKeymap().placeOf(XKB_KEY_c));
}

TEST(VirtualKeymap, HoldsAsManyCharactersAsItHasFreeKeycodesAndNoMore) {
    const std::size_t capacity = VirtualKeymap().characterCapacity();
    // A chunk of typed text is at most 20 characters; a keymap must hold at least that.
    ASSERT_GE(capacity, 20u);
    std::vector<Keysym> many;
    for (char32_t codePoint = U'一'; many.size() < capacity + 10; ++codePoint) {
        many.push_back(keysymForCodePoint(codePoint));
    }
    const VirtualKeymap keymap(many);
    CompiledKeymap compiled(keymap);
    ASSERT_TRUE(compiled.compiled());
    EXPECT_EQ(keymap.characters().size(), capacity);
    for (std::size_t i = 0; i < capacity; ++i) {
        EXPECT_EQ(readBack(compiled, keymap, many[i]), many[i]) << i;
    }
    EXPECT_FALSE(keymap.placeOf(many.back()));
}

}  // namespace
}  // namespace kova
