#include "protocol/BytesFieldScanner.h"

#include <algorithm>
#include <cstring>

namespace kova::BytesFieldScanner {

namespace {

// A string token: where it ends and whether an escape sequence occurs in it.
struct StringToken {
    std::size_t end = 0;  // one past the closing quote
    bool escaped = false;
};

// Walks the text token by token with exactly JSON's rules for strings, so a quote or a
// bracket inside a string is never taken for structure. Every step that meets something
// unexpected gives nothing, and the whole scan gives up.
class Cursor {
  public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    std::size_t position() const { return m_pos; }

    void skipWhitespace() {
        while (m_pos < m_text.size() && isWhitespace(m_text[m_pos])) {
            ++m_pos;
        }
    }

    bool consume(char expected) {
        if (m_pos < m_text.size() && m_text[m_pos] == expected) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool at(char expected) const { return m_pos < m_text.size() && m_text[m_pos] == expected; }

    // The string starting at the current quote; the cursor moves past it.
    std::optional<StringToken> string() {
        if (!at('"')) {
            return std::nullopt;
        }
        std::size_t from = m_pos + 1;
        std::optional<std::size_t> quote;
        StringToken token;
        // memchr keeps this fast over a long Base64 value; the quote found is reused until an
        // escape sequence steps past it, so the walk stays linear whatever the text holds.
        while (true) {
            if (!quote || *quote < from) {
                quote = find('"', from, m_text.size());
                if (!quote) {
                    return std::nullopt;
                }
            }
            const auto backslash = find('\\', from, *quote);
            if (!backslash) {
                break;
            }
            token.escaped = true;
            from = *backslash + 2;  // the escaped character never ends the string
        }
        m_pos = *quote + 1;
        token.end = m_pos;
        return token;
    }

    // Moves past one value of any kind: a string, an object or array with everything in it,
    // or a literal or number (up to the next delimiter; the parser judges its spelling).
    bool skipValue() {
        if (at('"')) {
            return string().has_value();
        }
        if (at('{') || at('[')) {
            return skipContainer();
        }
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !isDelimiter(m_text[m_pos])) {
            ++m_pos;
        }
        return m_pos > start;
    }

  private:
    // The first `c` in [from, to), if any.
    std::optional<std::size_t> find(char c, std::size_t from, std::size_t to) const {
        if (from >= to) {
            return std::nullopt;
        }
        const auto* hit = static_cast<const char*>(std::memchr(m_text.data() + from, c, to - from));
        if (hit == nullptr) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(hit - m_text.data());
    }

    static bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static bool isDelimiter(char c) {
        return isWhitespace(c) || c == ',' || c == '}' || c == ']' || c == '"' || c == '{' ||
               c == '[' || c == ':';
    }

    bool skipContainer() {
        int depth = 0;
        while (m_pos < m_text.size()) {
            switch (m_text[m_pos]) {
                case '"':
                    if (!string()) {
                        return false;
                    }
                    continue;
                case '{':
                case '[':
                    ++depth;
                    break;
                case '}':
                case ']':
                    if (--depth == 0) {
                        ++m_pos;
                        return true;
                    }
                    break;
                default:
                    break;
            }
            ++m_pos;
        }
        return false;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// One "key": value member; the value is recorded when the key is asked for.
bool scanMember(Cursor& cursor, std::string_view text, std::initializer_list<std::string_view> keys,
                std::vector<Field>& found, std::vector<std::string_view>& seen) {
    const std::size_t keyStart = cursor.position();
    const auto key = cursor.string();
    if (!key || key->escaped) {
        return false;  // an escaped key may spell one of `keys` differently
    }
    const std::string_view name = text.substr(keyStart + 1, key->end - keyStart - 2);
    cursor.skipWhitespace();
    if (!cursor.consume(':')) {
        return false;
    }
    cursor.skipWhitespace();
    const bool wanted = std::find(keys.begin(), keys.end(), name) != keys.end();
    if (!wanted) {
        return cursor.skipValue();
    }
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
        return false;  // the parser keeps the last one; leave that to it
    }
    seen.push_back(name);
    if (!cursor.at('"')) {
        return cursor.skipValue();
    }
    const std::size_t valueStart = cursor.position();
    const auto value = cursor.string();
    if (!value || value->escaped) {
        return false;
    }
    found.push_back(
        {name, valueStart, value->end, text.substr(valueStart + 1, value->end - valueStart - 2)});
    return true;
}

}  // namespace

std::optional<std::vector<Field>> scan(std::string_view text,
                                       std::initializer_list<std::string_view> keys) {
    Cursor cursor(text);
    cursor.skipWhitespace();
    if (!cursor.consume('{')) {
        return std::nullopt;
    }
    std::vector<Field> found;
    std::vector<std::string_view> seen;
    cursor.skipWhitespace();
    if (cursor.consume('}')) {
        return found;
    }
    while (true) {
        cursor.skipWhitespace();
        if (!scanMember(cursor, text, keys, found, seen)) {
            return std::nullopt;
        }
        cursor.skipWhitespace();
        if (cursor.consume('}')) {
            return found;
        }
        if (!cursor.consume(',')) {
            return std::nullopt;
        }
    }
}

}  // namespace kova::BytesFieldScanner
