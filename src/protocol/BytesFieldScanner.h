#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace kova::BytesFieldScanner {

// One string value found at the top level of a JSON object text.
struct Field {
    std::string_view key;
    std::size_t start = 0;  // the value's opening quote
    std::size_t end = 0;    // one past its closing quote
    std::string_view text;  // the characters between the quotes, taken as they stand
};

// The plain string values of `keys` at the top level (object depth 1) of the JSON object
// `text`, in text order, so a caller can decode them without a JSON parser walking through
// them. Keys whose value is not a string are not reported. Nothing when the text is not plain
// enough to be sure: it does not start with an object, a top-level key holds an escape
// sequence, one of `keys` appears twice at the top level, one of their string values holds an
// escape sequence, or the object is cut short or out of shape. The text is not validated
// beyond that; its parser still has to accept the rest.
std::optional<std::vector<Field>> scan(std::string_view text,
                                       std::initializer_list<std::string_view> keys);

}  // namespace kova::BytesFieldScanner
