#pragma once

#include <QFont>

// The screens' text styles, named once. Each is Inter at one of the design's point sizes (used as
// pixels) and weights; a screen asks for the role of its text, so a size or weight changes in one
// place for every screen that shows that kind of text. GUI thread (fonts need the application).
enum class TextStyle {
    Amount, // 34 bold: the large amount of a results header
    ScreenTitle, // 28 bold: welcome and completion titles
    ScanTitle, // 26 bold: the cache and disk scanning titles
    ProgressTitle, // 24 bold: the cleaning and tool scanning titles
    ResultsTitle, // 22 bold: results and clean-state titles
    ScanAmount, // 20 bold: the amount found so far while scanning
    EmptyTitle, // 18 semibold: the stopped-early title
    Recovered, // 17: the completion screen's recovered line
    Subtitle, // 15: the welcome screen's explanation
    CardTotal, // 15 bold: a card's or category's total
    CardName, // 14 semibold: a card's or category's name
    Emphasis, // 14 bold: a figure inside a chart
    Status, // 14 medium: what a scan is doing or has found
    Message, // 14: explanations under a title
    Percent, // 13 bold: a cleaning percentage
    RowTitle, // 13 semibold: a row's name and size, a card's title
    Pill, // 13 medium: a pill's text, a category's share
    Body, // 13: counts and status lines
    RankedSize, // 12 bold: sizes in a ranked list
    RowSize, // 12 semibold: sizes inside a card
    Control, // 12 medium: pickers, switches, labels over amounts, names inside a card
    Detail, // 12: selection lines, paths, secondary lines
    Rank, // 11 bold: a rank number
    Badge, // 11 semibold: badges
    Legend, // 11 medium: legend and chart labels
    Caption, // 11: locations, counts under a name
    Chip, // 10 medium: chips
    SmallCaption, // 10: dates, counts, short paths
    SmallBadge, // 9 bold: small badges in rows
    ChartValue, // 9 medium: the values over chart bars
    ChartLabel, // 9: the labels under chart bars
};

QFont textFont(TextStyle style);

// The system's fixed-width face at `pixelSize`, for paths shown as a terminal would show them.
QFont monospacedFont(qreal pixelSize);
