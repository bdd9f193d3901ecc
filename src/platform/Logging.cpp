#include "platform/Logging.h"

#include <cstdint>
#include <cstdio>

#define QB_CATEGORY(var, name) Q_LOGGING_CATEGORY(var, "com.wrenfold.Pebblemark." name, QtInfoMsg)

QB_CATEGORY(lcCleaner, "Cleaner")
QB_CATEGORY(lcDiskAccessManager, "DiskAccessManager")
QB_CATEGORY(lcDiskSpaceService, "DiskSpaceService")
QB_CATEGORY(lcDuplicateHashCache, "DuplicateHashCache")
QB_CATEGORY(lcDuplicateScanner, "DuplicateScanner")
QB_CATEGORY(lcFolderAccess, "FolderAccess")
QB_CATEGORY(lcLargeFileScanner, "LargeFileScanner")
QB_CATEGORY(lcNodeModulesScanner, "NodeModulesScanner")
QB_CATEGORY(lcProjectScanner, "ProjectScanner")
QB_CATEGORY(lcScanner, "Scanner")
QB_CATEGORY(lcToolDetection, "ToolDetection")
QB_CATEGORY(lcFileSizeCalculator, "FileSizeCalculator")
QB_CATEGORY(lcPathConstants, "PathConstants")
QB_CATEGORY(lcScannerViewModel, "ScannerViewModel")
QB_CATEGORY(lcPlatform, "Platform")

namespace {

// The length of the valid, printable UTF-8 sequence starting at `text[at]`, 0 if there is none.
std::size_t printableSequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead >= 0x20 && lead < 0x7f)
        return lead == '\\' ? 0 : 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0u) != 0x80u)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3fu);
    }
    const std::uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    const bool valid
        = code >= smallest[length] && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
    const bool control = code >= 0x80 && code <= 0x9f;
    return valid && !control ? length : 0;
}

} // namespace

std::string printablePath(std::string_view path)
{
    std::string text;
    text.reserve(path.size());
    for (std::size_t at = 0; at < path.size();) {
        if (const std::size_t length = printableSequenceLength(path, at)) {
            text.append(path.substr(at, length));
            at += length;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(path[at]));
        text += escaped;
        ++at;
    }
    return text;
}
