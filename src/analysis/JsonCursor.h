#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A forward-only reader of JSON text for files of a known shape: the caller asks for the value it
// expects next. Strict to the JSON grammar and bounded: strings are kept only up to a limit and
// nesting only to a fixed depth, so hostile text costs one pass and no unbounded memory. The
// first fault is kept in error(); the caller then gives up on the whole text.
class JsonCursor
{
public:
    explicit JsonCursor(std::string_view text)
        : m_text(text)
    {
    }

    // Skips whitespace and consumes `c` if it comes next.
    bool consume(char c);
    // Skips whitespace and consumes `literal` ("null", "true", ...) if it comes next.
    bool consumeLiteral(std::string_view literal);
    // True when only whitespace remains.
    bool atEndOfText();

    // Decodes a string into `out`, keeping at most `limit` bytes; `truncated` tells whether more
    // followed. The whole string is checked either way.
    bool readString(std::string &out, std::size_t limit, bool &truncated);
    // A number without fraction or exponent, as its sign and magnitude.
    bool readInteger(bool &negative, std::uint64_t &magnitude);
    // A number of seconds, exactly, as a time: whole seconds rounded down and the nanoseconds
    // (0 ... 999,999,999) above them. Digits past the nanosecond are dropped.
    bool readSeconds(std::int64_t &seconds, std::int64_t &nanoseconds);
    // Any value, checked and thrown away.
    bool skipValue(int depth = 0);

    // Records `what` with the current position (only the first fault is kept); returns false.
    bool fail(const char *what);
    const std::string &error() const { return m_error; }

private:
    void skipSpace();
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text[m_pos]; }
    bool readHex4(std::uint32_t &value);
    // The exact text of one number, checked against the grammar.
    bool scanNumber(std::string_view &number);

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_error;
    std::string m_scratch;
};
