#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// A label of plain text (a name or a path never turns into markup) in Inter at `pixelSize`,
// `weight` and `color`.
QLabel *makeTextLabel(const QString &text, qreal pixelSize, QFont::Weight weight,
    const QColor &color, QWidget *parent = nullptr);
