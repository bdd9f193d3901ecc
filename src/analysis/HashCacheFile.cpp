#include "analysis/HashCacheFile.h"

#include <climits>
#include <cstdio>
#include <limits>

namespace {

// Deeper than any value this file has reason to hold; a bound keeps hostile input from
// exhausting the stack.
constexpr int MaxDepth = 64;
constexpr std::size_t MaxPathLength = PATH_MAX;
constexpr std::size_t MaxKeyLength = 16;
constexpr std::size_t MaxSecondsLength = 64;
constexpr std::int64_t NanosPerSecond = 1'000'000'000;

enum class Member { Path, Size, Mtime, Inode, PartialHash, FullHash, Other };

Member memberOf(std::string_view key)
{
    if (key == "path")
        return Member::Path;
    if (key == "size")
        return Member::Size;
    if (key == "mtime")
        return Member::Mtime;
    if (key == "inode")
        return Member::Inode;
    if (key == "partialHash")
        return Member::PartialHash;
    if (key == "fullHash")
        return Member::FullHash;
    return Member::Other;
}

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

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
            code = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            code = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10ffff
            || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

// One pass over the text. Every parse function leaves m_pos after what it consumed and returns
// false with m_error set on the first fault.
class Parser
{
public:
    explicit Parser(std::string_view text)
        : m_text(text)
    {
    }

    bool parseDocument(const std::function<void(HashCacheFile::Entry &&)> &onEntry);
    const std::string &error() const { return m_error; }

private:
    bool fail(const char *what);
    void skipSpace();
    bool consume(char c);
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text[m_pos]; }

    // Decodes a string into `out`, keeping at most `limit` bytes; `truncated` tells whether more
    // followed. The whole string is validated either way.
    bool parseString(std::string &out, std::size_t limit, bool &truncated);
    bool parseHex4(std::uint32_t &value);
    // The exact text of one JSON number, checked against the grammar.
    bool scanNumber(std::string_view &number);
    bool parseInt64(std::int64_t &value);
    bool parseUInt64(std::uint64_t &value);
    bool parseSeconds(std::int64_t &seconds, std::int64_t &nanoseconds);
    bool parseHash(std::optional<Sha256Digest> &hash);
    bool skipValue(int depth);
    bool parseEntry(HashCacheFile::Entry &entry);

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_error;
    std::string m_scratch;
};

bool Parser::fail(const char *what)
{
    if (m_error.empty())
        m_error = std::string(what) + " at byte " + std::to_string(m_pos);
    return false;
}

void Parser::skipSpace()
{
    while (!atEnd()) {
        const char c = peek();
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return;
        ++m_pos;
    }
}

bool Parser::consume(char c)
{
    skipSpace();
    if (atEnd() || peek() != c)
        return false;
    ++m_pos;
    return true;
}

bool Parser::parseHex4(std::uint32_t &value)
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

bool Parser::parseString(std::string &out, std::size_t limit, bool &truncated)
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
        switch (escape) {
        case '"':
            decoded = "\"";
            break;
        case '\\':
            decoded = "\\";
            break;
        case '/':
            decoded = "/";
            break;
        case 'b':
            decoded = "\b";
            break;
        case 'f':
            decoded = "\f";
            break;
        case 'n':
            decoded = "\n";
            break;
        case 'r':
            decoded = "\r";
            break;
        case 't':
            decoded = "\t";
            break;
        case 'u': {
            std::uint32_t code;
            if (!parseHex4(code))
                return false;
            if (code >= 0xdc00 && code <= 0xdfff)
                return fail("unpaired surrogate");
            if (code >= 0xd800 && code <= 0xdbff) {
                std::uint32_t low;
                if (m_text.substr(m_pos, 2) != "\\u")
                    return fail("unpaired surrogate");
                m_pos += 2;
                if (!parseHex4(low))
                    return false;
                if (low < 0xdc00 || low > 0xdfff)
                    return fail("unpaired surrogate");
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            }
            appendUtf8(decoded, code);
            break;
        }
        default:
            return fail("bad escape");
        }
        keep(decoded);
    }
}

bool Parser::scanNumber(std::string_view &number)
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

bool Parser::parseUInt64(std::uint64_t &value)
{
    std::string_view number;
    if (!scanNumber(number))
        return false;
    if (number.empty() || number[0] == '-' || number.find_first_of(".eE") != number.npos)
        return fail("expected a non-negative integer");
    value = 0;
    for (char c : number) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return fail("integer out of range");
        value = value * 10 + digit;
    }
    return true;
}

bool Parser::parseInt64(std::int64_t &value)
{
    std::string_view number;
    if (!scanNumber(number))
        return false;
    if (number.find_first_of(".eE") != number.npos)
        return fail("expected an integer");
    const bool negative = number[0] == '-';
    std::uint64_t magnitude = 0;
    for (char c : number.substr(negative ? 1 : 0)) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return fail("integer out of range");
        magnitude = magnitude * 10 + digit;
    }
    constexpr auto maxPositive
        = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > maxPositive + (negative ? 1 : 0))
        return fail("integer out of range");
    value = negative ? static_cast<std::int64_t>(0 - magnitude)
                     : static_cast<std::int64_t>(magnitude);
    return true;
}

bool Parser::parseSeconds(std::int64_t &seconds, std::int64_t &nanoseconds)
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

bool Parser::parseHash(std::optional<Sha256Digest> &hash)
{
    skipSpace();
    if (m_text.substr(m_pos, 4) == "null") {
        m_pos += 4;
        hash.reset();
        return true;
    }
    bool truncated = false;
    if (!parseString(m_scratch, 65, truncated))
        return false;
    hash = digestFromHex(m_scratch);
    if (!hash)
        return fail("hash is not 64 lowercase hexadecimal digits");
    return true;
}

bool Parser::skipValue(int depth)
{
    if (depth > MaxDepth)
        return fail("nesting too deep");
    skipSpace();
    if (atEnd())
        return fail("unexpected end");
    const char c = peek();
    if (c == '"') {
        bool truncated = false;
        return parseString(m_scratch, 0, truncated);
    }
    if (c == '{' || c == '[') {
        const char close = c == '{' ? '}' : ']';
        ++m_pos;
        if (consume(close))
            return true;
        do {
            if (c == '{') {
                bool truncated = false;
                if (!parseString(m_scratch, 0, truncated))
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
        if (m_text.substr(m_pos, literal.size()) == literal) {
            m_pos += literal.size();
            return true;
        }
    }
    std::string_view number;
    return scanNumber(number);
}

bool Parser::parseEntry(HashCacheFile::Entry &entry)
{
    if (!consume('{'))
        return fail("expected an object");
    entry = {};
    bool hasPath = false, hasSize = false, hasMtime = false, hasInode = false;
    if (!consume('}')) {
        std::string key;
        do {
            bool truncated = false;
            if (!parseString(key, MaxKeyLength, truncated))
                return false;
            if (!consume(':'))
                return fail("expected ':'");
            switch (truncated ? Member::Other : memberOf(key)) {
            case Member::Path:
                if (!parseString(entry.path, MaxPathLength, truncated))
                    return false;
                if (truncated)
                    return fail("path too long");
                hasPath = true;
                break;
            case Member::Size:
                if (!parseInt64(entry.size))
                    return false;
                hasSize = true;
                break;
            case Member::Mtime:
                if (!parseSeconds(entry.mtimeSeconds, entry.mtimeNanoseconds))
                    return false;
                hasMtime = true;
                break;
            case Member::Inode:
                if (!parseUInt64(entry.inode))
                    return false;
                hasInode = true;
                break;
            case Member::PartialHash:
                if (!parseHash(entry.partialHash))
                    return false;
                break;
            case Member::FullHash:
                if (!parseHash(entry.fullHash))
                    return false;
                break;
            case Member::Other:
                if (!skipValue(2))
                    return false;
                break;
            }
        } while (consume(','));
        if (!consume('}'))
            return fail("expected ',' or '}'");
    }
    if (!hasPath || !hasSize || !hasMtime || !hasInode)
        return fail("entry lacks path, size, mtime or inode");
    return true;
}

bool Parser::parseDocument(const std::function<void(HashCacheFile::Entry &&)> &onEntry)
{
    if (!consume('['))
        return fail("expected an array");
    if (!consume(']')) {
        HashCacheFile::Entry entry;
        do {
            if (!parseEntry(entry))
                return false;
            onEntry(std::move(entry));
        } while (consume(','));
        if (!consume(']'))
            return fail("expected ',' or ']'");
    }
    skipSpace();
    return atEnd() || fail("text after the array");
}

void appendString(std::string &out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

namespace HashCacheFile {

bool parse(std::string_view text, const std::function<void(Entry &&)> &onEntry, std::string &error)
{
    Parser parser(text);
    if (parser.parseDocument(onEntry))
        return true;
    error = parser.error();
    return false;
}

std::string formatSeconds(std::int64_t seconds, std::int64_t nanoseconds)
{
    // seconds + nanoseconds / 1e9 written exactly; negative times count down from the seconds.
    bool negative = seconds < 0;
    std::uint64_t whole;
    std::int64_t fraction = nanoseconds;
    if (negative) {
        whole = static_cast<std::uint64_t>(-(seconds + 1));
        if (fraction == 0)
            whole += 1;
        else
            fraction = NanosPerSecond - fraction;
    } else {
        whole = static_cast<std::uint64_t>(seconds);
    }
    std::string text = negative ? "-" : "";
    text += std::to_string(whole);
    if (fraction != 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, ".%09lld", static_cast<long long>(fraction));
        std::string_view part(digits);
        part.remove_suffix(part.size() - 1 - part.find_last_not_of('0'));
        text += part;
    }
    return text;
}

bool appendEntry(std::string &out, std::string_view path, std::int64_t size,
    std::int64_t mtimeSeconds, std::int64_t mtimeNanoseconds, std::uint64_t inode,
    const Sha256Digest *partialHash, const Sha256Digest *fullHash)
{
    if (!isValidUtf8(path))
        return false;
    out += "{\"path\":";
    appendString(out, path);
    out += ",\"size\":";
    out += std::to_string(size);
    out += ",\"mtime\":";
    out += formatSeconds(mtimeSeconds, mtimeNanoseconds);
    out += ",\"inode\":";
    out += std::to_string(inode);
    if (partialHash) {
        out += ",\"partialHash\":\"";
        out += hexString(*partialHash);
        out += '"';
    }
    if (fullHash) {
        out += ",\"fullHash\":\"";
        out += hexString(*fullHash);
        out += '"';
    }
    out += '}';
    return true;
}

} // namespace HashCacheFile
