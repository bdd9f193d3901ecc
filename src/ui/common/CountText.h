#pragma once

#include <QString>

#include <cstdint>

// A count and its noun as the screens show it: "1 file", "0 files", "2 files". English takes the
// singular for exactly one and the plural for every other count. The program ships no
// translations, so Qt's "%n file(s)" forms would stay as written: this one helper picks the form
// instead. The count is a plain integer with no digit grouping. Pure function, any thread.
QString countText(std::int64_t count, const QString &singular, const QString &plural);

// The singular or the plural on its own, for texts whose count stands elsewhere.
QString countNoun(std::int64_t count, const QString &singular, const QString &plural);
