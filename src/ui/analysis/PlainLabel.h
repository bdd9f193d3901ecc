#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

// A label that shows `text` as plain text (never as markup) in `font` and `color`: every title
// and line of the analysis screens that a layout places. The caller owns the label.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color);
