#pragma once

#include "EnumCases.h"

namespace kova {

// One of the phone's appearance choices, carried as its raw text. The desktop holds no
// colours, pictures or sizes for it: the phone draws it.
enum class DeckWallpaper { none, walnut, washi, naturalWood, whiteAsh, cafe, photo };

template <>
struct EnumCases<DeckWallpaper> {
    using T = DeckWallpaper;
    static constexpr auto cases = std::to_array<EnumCase<T>>({
        {T::none, u"none", "なし"},
        {T::walnut, u"walnut", "ウォールナット"},
        {T::washi, u"washi", "和紙"},
        {T::naturalWood, u"naturalWood", "ナチュラルウッド"},
        {T::whiteAsh, u"whiteAsh", "ホワイトアッシュ"},
        {T::cafe, u"cafe", "カフェ"},
        {T::photo, u"photo", "写真"},
    });
};

}  // namespace kova
