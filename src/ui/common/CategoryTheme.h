#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// How a developer-tool category is shown: its two gradient colours, its symbol and, for known
// tools, the name of its artwork. Only the fallback theme has no artwork.
struct CategoryTheme
{
    QList<QColor> colors; // always exactly two: first to second
    QString systemImage;
    std::optional<QString> assetName;
};

// Maps a category name to its theme by testing its lowercased form against an ordered list of
// keywords; the first row that holds wins, so earlier rows decide overlapping names ("cargo"
// holds "go"). Pure, nothing cached; runs on every repaint of a row that shows a category.
CategoryTheme categoryTheme(const QString &name);
