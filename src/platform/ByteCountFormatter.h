#pragma once

#include <QString>

#include <cstdint>

// The one way byte amounts are shown on screen and written to the log: decimal units (1 KB is
// 1000 bytes) from bytes up to TB, nothing larger, so petabyte amounts read as thousands of TB.
// KB shows no decimals, MB at most one, GB and TB at most two, trailing zeros dropped; a value
// that rounds up to 1000 of a unit moves to the next one. Zero reads "Zero KB"; negative amounts
// keep their sign. English texts, independent of the locale. Pure function, any thread.
QString formatByteCount(std::int64_t bytes);
