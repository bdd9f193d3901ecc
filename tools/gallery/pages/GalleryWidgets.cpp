#include "GalleryWidgets.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/Drawing.h"
#include "ui/common/Palette.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &text, const QFont &font, const QColor &color)
{
    auto *result = new QLabel(text);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    result->setAlignment(Qt::AlignCenter);
    return result;
}

} // namespace

QWidget *samplePage(const QString &heading, const QList<GallerySample> &samples, int columns)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    auto *title = label(heading, uiFont(18, QFont::DemiBold), Qt::white);
    title->setAlignment(Qt::AlignLeft);
    layout->addWidget(title);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    for (qsizetype i = 0; i < samples.size(); ++i) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(6);
        cell->addWidget(label(samples[i].caption, uiFont(11), Palette::textTertiary()));
        cell->addWidget(samples[i].widget, 0, Qt::AlignHCenter);
        cell->addStretch();
        grid->addLayout(cell, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
    layout->addLayout(grid);
    layout->addStretch();
    return page;
}

void hover(CapsuleButton *button)
{
    const QPointF centre = QRectF(button->rect()).center();
    QEnterEvent enter(centre, centre, centre);
    QApplication::sendEvent(button, &enter);
}
