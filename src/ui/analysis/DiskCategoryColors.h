#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The fixed colour pair of every disk category, shared by the legend, the ring chart, the storage
// bar and the category cards so one category always reads in the same colours. Names match
// exactly (case and spaces count); any other name gets the two greys. Pure, GUI thread.
QList<QColor> categoryColors(const QString &name);

// The disk analyzer's own pair (green then cyan): its welcome screen, stopped layout and ring.
const QList<QColor> &analyzerGradient();
