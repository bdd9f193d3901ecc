#include "analysis/JsonCursor.h"

#include <limits>

namespace {

// Deeper than any value these files have reason to hold; the bound keeps hostile input from
// exhausting the stack.
constexpr int MaxDepth = 64;
// No time a file system records needs more digits than this.
constexpr std::size_t MaxSecondsLength = 64;
constexpr std::int64_t NanosPerSecond = 1'000'000'000;

void appendUtf8(std::string &out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// The character a one-letter escape stands for, or 0 for no such escape.
char unescaped(char escape)
{
    constexpr std::string_view from = "\"\\/bfnrt";
    constexpr std::string_view to = "\"\\/\b\f\n\r\t";
    const auto at = from.find(escape);
    return at == std::string_view::npos ? '\0' : to[at];
}

} // namespace

bool JsonCursor::fail(const char *what)
{
    if (m_error.empty())
        m_error = std::string(what) + " at byte " + std::to_string(m_pos);
    return false;
}

void JsonCursor::skipSpace()
{
    while (!atEnd()) {
        const char c = peek();
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return;
        ++m_pos;
    }
}

bool JsonCursor::consume(char c)
{
    skipSpace();
    if (atEnd() || peek() != c)
        return false;
    ++m_pos;
    return true;
}

bool JsonCursor::consumeLiteral(std::string_view literal)
{
    skipSpace();
    if (m_text.substr(m_pos, literal.size()) != literal)
        return false;
    m_pos += literal.size();
    return true;
}

bool JsonCursor::atEndOfText()
{
    skipSpace();
    return atEnd();
}

bool JsonCursor::readHex4(std::uint32_t &value)
{
    if (m_text.size() - m_pos < 4)
        return fail("truncated escape");
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = m_text[m_pos++];
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return fail("bad \\u escape");
    }
    return true;
}

bool JsonCursor::readString(std::string &out, std::size_t limit, bool &truncated)
{
    out.clear();
    truncated = false;
    if (!consume('"'))
        return fail("expected a string");
    auto keep = [&](std::string_view bytes) {
        const std::size_t room = limit - out.size();
        if (bytes.size() > room) {
            truncated = true;
            bytes = bytes.substr(0, room);
        }
        out.append(bytes);
    };
    while (true) {
        // Copy the plain run up to the next quote, escape or control character at once.
        const std::size_t start = m_pos;
        while (!atEnd()) {
            const auto c = static_cast<unsigned char>(peek());
            if (c == '"' || c == '\\' || c < 0x20)
                break;
            ++m_pos;
        }
        keep(m_text.substr(start, m_pos - start));
        if (atEnd())
            return fail("unterminated string");
        const char c = m_text[m_pos++];
        if (c == '"')
            return true;
        if (c != '\\')
            return fail("control character in string");
        if (atEnd())
            return fail("unterminated string");
        const char escape = m_text[m_pos++];
        std::string decoded;
        if (escape == 'u') {
            std::uint32_t code;
            if (!readHex4(code))
                return false;
            if (code >= 0xdc00 && code <= 0xdfff)
                return fail("unpaired surrogate");
            if (code >= 0xd800 && code <= 0xdbff) {
                std::uint32_t low;
                if (m_text.substr(m_pos, 2) != "\\u")
                    return fail("unpaired surrogate");
                m_pos += 2;
                if (!readHex4(low))
                    return false;
                if (low < 0xdc00 || low > 0xdfff)
                    return fail("unpaired surrogate");
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            }
            appendUtf8(decoded, code);
        } else if (const char plain = unescaped(escape)) {
            decoded = plain;
        } else {
            return fail("bad escape");
        }
        keep(decoded);
    }
}

bool JsonCursor::scanNumber(std::string_view &number)
{
    skipSpace();
    const std::size_t start = m_pos;
    auto digits = [&] {
        const std::size_t from = m_pos;
        while (!atEnd() && peek() >= '0' && peek() <= '9')
            ++m_pos;
        return m_pos - from;
    };
    if (!atEnd() && peek() == '-')
        ++m_pos;
    if (atEnd())
        return fail("expected a number");
    if (peek() == '0') {
        ++m_pos;
    } else if (digits() == 0) {
        return fail("expected a number");
    }
    if (!atEnd() && peek() == '.') {
        ++m_pos;
        if (digits() == 0)
            return fail("bad number");
    }
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
        ++m_pos;
        if (!atEnd() && (peek() == '+' || peek() == '-'))
            ++m_pos;
        if (digits() == 0)
            return fail("bad number");
    }
    number = m_text.substr(start, m_pos - start);
    return true;
}

bool JsonCursor::readInteger(bool &negative, std::uint64_t &magnitude)
{
    std::string_view number;
    if (!scanNumber(number))
        return false;
    if (number.find_first_of(".eE") != std::string_view::npos)
        return fail("expected an integer");
    negative = number[0] == '-';
    magnitude = 0;
    for (char c : number.substr(negative ? 1 : 0)) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return fail("integer out of range");
        magnitude = magnitude * 10 + digit;
    }
    return true;
}

bool JsonCursor::readSeconds(std::int64_t &seconds, std::int64_t &nanoseconds)
{
    // Exact decimal arithmetic: the value is digits x 10^-scale. Digits past the nanosecond are
    // dropped; no file system stores them.
    std::string_view number;
    if (!scanNumber(number))
        return false;
    // No time a file system records needs more digits than this.
    if (number.size() > MaxSecondsLength)
        return fail("number out of range");
    const bool negative = number[0] == '-';
    if (negative)
        number.remove_prefix(1);
    std::string digits;
    long scale = 0;
    std::size_t i = 0;
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
        digits += number[i];
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i, ++scale)
            digits += number[i];
    }
    if (i < number.size()) {
        // Exponent: bounded so that the arithmetic below cannot overflow.
        ++i;
        const bool negativeExponent = number[i] == '-';
        if (number[i] == '+' || number[i] == '-')
            ++i;
        long exponent = 0;
        for (; i < number.size(); ++i) {
            exponent = exponent * 10 + (number[i] - '0');
            if (exponent > 400)
                return fail("number out of range");
        }
        scale += negativeExponent ? exponent : -exponent;
    }
    const std::size_t first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() : first);
    const long wholeLength = static_cast<long>(digits.size()) - scale;
    std::uint64_t whole = 0;
    for (long k = 0; k < wholeLength; ++k) {
        const auto digit = static_cast<std::uint64_t>(
            k < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(k)] - '0' : 0);
        if (whole
            > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - digit) / 10)
            return fail("number out of range");
        whole = whole * 10 + digit;
    }
    std::int64_t fraction = 0;
    for (long k = wholeLength; k < wholeLength + 9; ++k) {
        const bool inDigits = k >= 0 && k < static_cast<long>(digits.size());
        fraction = fraction * 10 + (inDigits ? digits[static_cast<std::size_t>(k)] - '0' : 0);
    }
    seconds = static_cast<std::int64_t>(whole);
    nanoseconds = fraction;
    if (negative && (seconds != 0 || nanoseconds != 0)) {
        // As a timespec: the seconds round down and the nanoseconds stay positive.
        seconds = -seconds;
        if (nanoseconds != 0) {
            seconds -= 1;
            nanoseconds = NanosPerSecond - nanoseconds;
        }
    }
    return true;
}

bool JsonCursor::skipValue(int depth)
{
    if (depth > MaxDepth)
        return fail("nesting too deep");
    skipSpace();
    if (atEnd())
        return fail("unexpected end");
    const char c = peek();
    if (c == '"') {
        bool truncated = false;
        return readString(m_scratch, 0, truncated);
    }
    if (c == '{' || c == '[') {
        const char close = c == '{' ? '}' : ']';
        ++m_pos;
        if (consume(close))
            return true;
        do {
            if (c == '{') {
                bool truncated = false;
                if (!readString(m_scratch, 0, truncated))
                    return false;
                if (!consume(':'))
                    return fail("expected ':'");
            }
            if (!skipValue(depth + 1))
                return false;
        } while (consume(','));
        return consume(close) || fail("expected ',' or a closing bracket");
    }
    for (std::string_view literal : { "true", "false", "null" }) {
        if (consumeLiteral(literal))
            return true;
    }
    std::string_view number;
    return scanNumber(number);
}
