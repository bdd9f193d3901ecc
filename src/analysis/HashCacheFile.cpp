#include "analysis/HashCacheFile.h"

#include <cstdio>

namespace {

constexpr std::int64_t NanosPerSecond = 1'000'000'000;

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

bool appendEntry(std::string &out, const Entry &entry)
{
    if (!isValidUtf8(entry.path))
        return false;
    out += "{\"path\":";
    appendString(out, entry.path);
    out += ",\"size\":";
    out += std::to_string(entry.size);
    out += ",\"mtime\":";
    out += formatSeconds(entry.mtimeSeconds, entry.mtimeNanoseconds);
    out += ",\"inode\":";
    out += std::to_string(entry.inode);
    if (entry.hasCtime) {
        out += ",\"ctime\":";
        out += formatSeconds(entry.ctimeSeconds, entry.ctimeNanoseconds);
    }
    if (entry.seen) {
        out += ",\"seen\":";
        out += std::to_string(*entry.seen);
    }
    if (entry.partialHash) {
        out += ",\"partialHash\":\"";
        out += hexString(*entry.partialHash);
        out += '"';
    }
    if (entry.fullHash) {
        out += ",\"fullHash\":\"";
        out += hexString(*entry.fullHash);
        out += '"';
    }
    out += '}';
    return true;
}

} // namespace HashCacheFile
