#include "platform/linux/X11SpareKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <memory>
#include <ranges>
#include <thread>

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11KeyboardMap.h"

namespace kova {
namespace {

struct XkbDescDeleter {
    void operator()(XkbDescPtr desc) const { XkbFreeKeyboard(desc, 0, True); }
};
using XkbDescHandle = std::unique_ptr<XkbDescRec, XkbDescDeleter>;

// Two levels, both the keysym, of the type that both Shift and Caps Lock choose the second
// level of: neither changes what the key types, and as the level takes them up, clients do
// not turn a letter to upper case for Caps Lock either. Core clients read a letter as written
// (a lone letter keysym they would read as its lower-case form).
bool putKeysym(XkbDescPtr xkb, unsigned char keycode, KeySym keysym) {
    KeySym* syms = XkbResizeKeySyms(xkb, keycode, 2);
    if (syms == nullptr) {
        return false;
    }
    syms[0] = keysym;
    syms[1] = keysym;
    XkbSymMapPtr map = &xkb->map->key_sym_map[keycode];
    map->kt_index[0] = XkbAlphabeticIndex;
    map->group_info = XkbSetGroupInfo(1, XkbWrapIntoRange, 0);
    map->width = 2;
    return true;
}

void emptyKey(XkbDescPtr xkb, unsigned char keycode) {
    XkbSymMapPtr map = &xkb->map->key_sym_map[keycode];
    map->kt_index[0] = XkbOneLevelIndex;
    map->group_info = XkbSetGroupInfo(0, XkbWrapIntoRange, 0);
    map->width = 0;
}

// One XKB request for the keys from the lowest to the highest of `keycodes`; the map is read
// fresh for it, so that the real keys in between go back exactly as they are now.
template <typename Assignments>
bool sendChange(Display* display, const Assignments& assignments) {
    XkbDescHandle xkb(XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd));
    if (!xkb) {
        return false;
    }
    for (const auto& [keycode, keysym] : assignments) {
        if (keysym == NoSymbol) {
            emptyKey(xkb.get(), keycode);
        } else if (!putKeysym(xkb.get(), keycode, keysym)) {
            return false;
        }
    }
    const auto [lowest, highest] = std::ranges::minmax(
        assignments | std::views::transform([](const auto& a) { return a.first; }));
    XkbMapChangesRec changes{};
    changes.changed = XkbKeySymsMask;
    changes.first_key_sym = lowest;
    changes.num_key_syms = static_cast<unsigned char>(highest - lowest + 1);
    return XkbChangeMap(display, xkb.get(), &changes) == True;
}

}  // namespace

X11SpareKeys::X11SpareKeys(X11Connection& connection, std::chrono::milliseconds rest)
    : m_connection(connection), m_rest(rest) {}

// A lost connection has taken its changes along.
X11SpareKeys::~X11SpareKeys() {
    if (!m_connection.isBroken()) {
        giveBackAll();
    }
}

template <typename Self>
auto X11SpareKeys::find(Self& self, int keycode) -> decltype(&self.m_keys.front()) {
    const auto it =
        std::ranges::find(self.m_keys, keycode, [](const Key& key) { return int{key.keycode}; });
    return it != self.m_keys.end() ? &*it : nullptr;
}

void X11SpareKeys::update(const X11KeyboardMap& map) {
    std::vector<Key> keys;
    for (int keycode = map.minKeycode(); keycode <= map.maxKeycode(); ++keycode) {
        const Key* known = find(*this, keycode);
        if (known != nullptr && known->keysym != NoSymbol &&
            map.carriesOnly(keycode, known->keysym)) {
            keys.push_back(*known);
        } else if (map.isEmpty(keycode) && map.modifiersOf(keycode) == 0) {
            Key key = known != nullptr ? *known : Key{static_cast<unsigned char>(keycode)};
            key.keysym = NoSymbol;
            keys.push_back(key);
        }
    }
    m_keys = std::move(keys);
}

bool X11SpareKeys::isSpare(int keycode) const {
    return find(*this, keycode) != nullptr;
}

std::size_t X11SpareKeys::capacity() const {
    return static_cast<std::size_t>(std::ranges::count(m_keys, false, &Key::held));
}

std::optional<unsigned char> X11SpareKeys::keycodeFor(Keysym keysym) const {
    const auto it = std::ranges::find(m_keys, keysym, &Key::keysym);
    return keysym != NoSymbol && it != m_keys.end() ? std::optional(it->keycode) : std::nullopt;
}

std::vector<unsigned char> X11SpareKeys::lend(std::span<const Keysym> keysyms,
                                              std::span<const Keysym> keep) {
    const std::vector<Key*> keys = takeKeys(keysyms.size(), keep);
    if (keysyms.empty() || keys.size() != keysyms.size()) {
        return {};
    }
    waitUntilRested(keys);
    std::vector<Assignment> assignments;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        assignments.emplace_back(keys[i]->keycode, keysyms[i]);
        keys[i]->keysym = NoSymbol;  // until the change is confirmed
    }
    if (!change(assignments)) {
        return {};
    }
    std::vector<unsigned char> keycodes;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i]->keysym = keysyms[i];
        keys[i]->lastUsed = Clock::now();
        keycodes.push_back(keys[i]->keycode);
    }
    return keycodes;
}

void X11SpareKeys::markUsed(unsigned char keycode) {
    if (Key* key = find(*this, keycode)) {
        key->lastUsed = Clock::now();
    }
}

void X11SpareKeys::setHeld(unsigned char keycode, bool held) {
    if (Key* key = find(*this, keycode)) {
        key->held = held;
        key->lastUsed = Clock::now();
    }
}

// Empty keys first, the highest keycodes first (the least likely to be a real key someone
// maps later); then the lent keys used longest ago. Never a held key or one of `keep`.
std::vector<X11SpareKeys::Key*> X11SpareKeys::takeKeys(std::size_t count,
                                                       std::span<const Keysym> keep) {
    std::vector<Key*> candidates;
    for (Key& key : m_keys | std::views::reverse) {
        if (!key.held && std::ranges::find(keep, key.keysym) == keep.end()) {
            candidates.push_back(&key);
        }
    }
    std::ranges::stable_sort(candidates, [](const Key* a, const Key* b) {
        return (a->keysym != NoSymbol) < (b->keysym != NoSymbol) ||
               (a->keysym != NoSymbol && b->keysym != NoSymbol && a->lastUsed < b->lastUsed);
    });
    candidates.resize(std::min(count, candidates.size()));
    return candidates;
}

// A client that lags behind by less than the rest reads every earlier tap of these keys with
// the map those taps were made with.
void X11SpareKeys::waitUntilRested(const std::vector<Key*>& keys) const {
    Clock::time_point lastUsed{};
    for (const Key* key : keys) {
        lastUsed = std::max(lastUsed, key->lastUsed);
    }
    if (lastUsed != Clock::time_point{}) {
        std::this_thread::sleep_until(lastUsed + m_rest);
    }
}

// Sends the change, then reads the map back (a round trip after it) and checks that it shows
// every key as asked: what any client reads from the server from now on has them.
bool X11SpareKeys::change(std::span<const Assignment> assignments) {
    if (assignments.empty()) {
        return true;
    }
    Display* display = m_connection.display();
    if (!sendChange(display, assignments)) {
        return false;
    }
    const auto map = X11KeyboardMap::read(display);
    return map && std::ranges::all_of(assignments, [&map](const Assignment& assignment) {
               const auto& [keycode, keysym] = assignment;
               return keysym == NoSymbol ? map->isEmpty(keycode)
                                         : map->carriesOnly(keycode, keysym);
           });
}

// After the rest, like any other change of a lent key: the last taps are read as typed.
void X11SpareKeys::giveBackAll() {
    std::vector<Assignment> assignments;
    std::vector<Key*> lent;
    for (Key& key : m_keys) {
        if (key.keysym != NoSymbol) {
            assignments.emplace_back(key.keycode, NoSymbol);
            lent.push_back(&key);
        }
    }
    waitUntilRested(lent);
    change(assignments);
}

}  // namespace kova
