#include "platform/wayland/VirtualKeymap.h"

#include <algorithm>
#include <array>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace kova {

namespace {

struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

bool isCharacter(Keysym keysym) {
    return xkb_keysym_to_utf32(keysym) >= 0x20;
}

// The keys of a US keyboard as xkbcommon's rules describe it: keysym -> (keycode, the key's
// first two levels). Read once from the installed XKB data (xkb-data); empty without it, and
// then the deck's keys go on free keycodes in order, which every client reads as well.
using UsKeys = std::map<Keysym, std::pair<std::uint32_t, std::vector<Keysym>>>;

UsKeys readUsKeys() {
    UsKeys keys;
    std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) {
        return keys;
    }
    const xkb_rule_names names{
        .rules = "evdev", .model = "pc105", .layout = "us", .variant = "", .options = ""};
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        return keys;
    }
    for (xkb_keycode_t keycode = 9; keycode <= 255; ++keycode) {
        std::vector<Keysym> levels;
        for (xkb_level_index_t level = 0; level < 2; ++level) {
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap.get(), keycode, 0, level, &syms) == 1) {
                levels.push_back(syms[0]);
            }
        }
        if (levels.empty()) {
            continue;
        }
        // Only characters keep a Shift level: F1's and Return's further levels are not ours.
        if (levels.size() == 2 &&
            !(isCharacter(levels[0]) && isCharacter(levels[1]) && levels[0] != levels[1])) {
            levels.resize(1);
        }
        keys.try_emplace(levels[0], keycode, levels);
    }
    return keys;
}

const UsKeys& usKeys() {
    static const UsKeys keys = readUsKeys();
    return keys;
}

std::string keysymName(Keysym keysym) {
    std::array<char, 64> name{};
    xkb_keysym_get_name(keysym, name.data(), name.size());
    return name.data();
}

std::string keyName(std::uint32_t keycode) {
    return "<K" + std::to_string(keycode) + ">";
}

}  // namespace

VirtualKeymap::VirtualKeymap() : VirtualKeymap(std::span<const Keysym>{}) {}

VirtualKeymap::VirtualKeymap(std::span<const Keysym> characters) {
    placeDeckKeys();
    m_characterCapacity = (maximumKeycode - minimumKeycode + 1) - m_keys.size();
    for (const Keysym keysym : characters) {
        if (!m_places.contains(keysym) && m_characters.size() < characterCapacity()) {
            placeCharacter(keysym);
        }
    }
    writeText();
}

void VirtualKeymap::placeDeckKeys() {
    std::vector<Keysym> unplaced;
    for (const Keysym keysym : keysymsOfEveryKey()) {
        if (m_places.contains(keysym)) {
            continue;
        }
        const auto us = usKeys().find(keysym);
        if (us == usKeys().end()) {
            unplaced.push_back(keysym);
            continue;
        }
        const auto& [keycode, levels] = us->second;
        m_keys.push_back({keycode, levels});
        for (std::size_t level = 0; level < levels.size(); ++level) {
            m_places.try_emplace(levels[level], Place{keycode, level == 1});
        }
    }
    for (const Keysym keysym : unplaced) {
        const std::uint32_t keycode = nextFreeKeycode();
        m_keys.push_back({keycode, {keysym}});
        m_places.try_emplace(keysym, Place{keycode, false});
    }
}

std::size_t VirtualKeymap::characterCapacity() const {
    return m_characterCapacity;
}

void VirtualKeymap::placeCharacter(Keysym keysym) {
    const std::uint32_t keycode = nextFreeKeycode();
    m_keys.push_back({keycode, {keysym}});
    m_places.try_emplace(keysym, Place{keycode, false});
    m_characters.push_back(keysym);
}

std::uint32_t VirtualKeymap::nextFreeKeycode() {
    const auto taken = [this](std::uint32_t keycode) {
        return std::any_of(m_keys.begin(), m_keys.end(),
                           [keycode](const Key& key) { return key.keycode == keycode; });
    };
    while (taken(m_nextFree)) {
        ++m_nextFree;
    }
    return m_nextFree++;
}

std::optional<VirtualKeymap::Place> VirtualKeymap::placeOf(Keysym keysym) const {
    const auto it = m_places.find(keysym);
    return it == m_places.end() ? std::nullopt : std::optional(it->second);
}

bool VirtualKeymap::holds(std::span<const Keysym> keysyms) const {
    return std::all_of(keysyms.begin(), keysyms.end(),
                       [this](Keysym keysym) { return m_places.contains(keysym); });
}

std::uint32_t VirtualKeymap::modifierMaskOf(Keysym keysym) {
    switch (keysym) {
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R:
            return shiftMask;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R:
            return controlMask;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
            return altMask;
        case XKB_KEY_Caps_Lock:
            return lockMask;
        default:
            return 0;
    }
}

// Every key says its type: with none, xkbcommon would guess from the keysyms and could pick
// a type this keymap does not define.
void VirtualKeymap::writeText() {
    std::sort(m_keys.begin(), m_keys.end(),
              [](const Key& a, const Key& b) { return a.keycode < b.keycode; });
    std::string keycodes = "xkb_keycodes \"kova\" {\n minimum = 8;\n maximum = 255;\n";
    std::string symbols = "xkb_symbols \"kova\" {\n";
    std::map<std::uint32_t, std::vector<std::uint32_t>> modifierKeys;
    for (const Key& key : m_keys) {
        keycodes += " " + keyName(key.keycode) + " = " + std::to_string(key.keycode) + ";\n";
        std::string levels;
        for (const Keysym keysym : key.levels) {
            levels += (levels.empty() ? "" : ", ") + keysymName(keysym);
        }
        symbols += " key " + keyName(key.keycode) + " { type = \"" +
                   (key.levels.size() == 2 ? "TWO_LEVEL" : "ONE_LEVEL") + "\", [ " + levels +
                   " ] };\n";
        if (const std::uint32_t mask = modifierMaskOf(key.levels.front()); mask != 0) {
            modifierKeys[mask].push_back(key.keycode);
        }
    }
    const std::map<std::uint32_t, std::string> modifierNames{
        {shiftMask, "Shift"}, {lockMask, "Lock"}, {controlMask, "Control"}, {altMask, "Mod1"}};
    for (const auto& [mask, keys] : modifierKeys) {
        std::string list;
        for (const std::uint32_t keycode : keys) {
            list += (list.empty() ? "" : ", ") + keyName(keycode);
        }
        symbols += " modifier_map " + modifierNames.at(mask) + " { " + list + " };\n";
    }
    m_text = "xkb_keymap {\n" + keycodes + "};\n" +
             "xkb_types \"kova\" {\n"
             " type \"ONE_LEVEL\" { modifiers = none; level_name[Level1] = \"Any\"; };\n"
             " type \"TWO_LEVEL\" { modifiers = Shift; map[Shift] = Level2;\n"
             "  level_name[Level1] = \"Base\"; level_name[Level2] = \"Shift\"; };\n"
             "};\n"
             "xkb_compatibility \"kova\" {\n};\n" +
             symbols + "};\n};\n";
}

}  // namespace kova
