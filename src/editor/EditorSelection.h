#pragma once

namespace kova {

// What the editor's sidebar has selected: a deck by its position, or the appearance entry.
struct EditorSelection {
    enum class Kind { profile, appearance };

    Kind kind = Kind::profile;
    int index = 0;  // the profile's position; 0 for the appearance entry

    static EditorSelection profile(int index) { return {Kind::profile, index}; }
    static EditorSelection appearance() { return {Kind::appearance, 0}; }

    friend bool operator==(const EditorSelection&, const EditorSelection&) = default;
};

}  // namespace kova
