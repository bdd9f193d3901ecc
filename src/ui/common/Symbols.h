#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The one table from the system symbol names the screens use to glyphs of the Material Icons
// font (Debian's fonts-material-design-icons-iconfont). Every screen draws its symbols through it,
// so a name missing here shows as nothing rather than as a wrong glyph.

// The glyph (one character) for `name`, or an empty text when the table has no such name.
QString symbolGlyph(const QString &name);

// Every name the table knows, in table order; a test checks each against the installed font.
QStringList symbolNames();

// The Material Icons font sized so a glyph matches the optical size of a symbol set in a text font
// of `pointSize`; weight is ignored because the icon font has a single weight.
QFont symbolFont(qreal pointSize);

// The Material Icons font at exactly `pixelSize`, for checks against the font file.
QFont rawSymbolFont(qreal pixelSize);
