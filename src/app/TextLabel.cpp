#include "app/TextLabel.h"

#include "ui/common/Drawing.h"

#include <QLabel>
#include <QPalette>

QLabel *makeTextLabel(const QString &text, qreal pixelSize, QFont::Weight weight,
    const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}
