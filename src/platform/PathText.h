#pragma once

#include <QString>

#include <string_view>

// A path or file name in bytes as text, wherever one leaves the engines: screens, logs, JSON
// documents, file-manager addresses (QFile::decodeName). Linux names need not be UTF-8: bytes
// that are not show as U+FFFD, so text is never the way back to a path; keep the bytes for that.
// Pure function, any thread.
QString pathText(std::string_view bytes);
