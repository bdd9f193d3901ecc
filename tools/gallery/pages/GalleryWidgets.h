#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class CapsuleButton;

// Building blocks for gallery pages: a page of captioned samples laid out in a grid.
struct GallerySample
{
    QString caption;
    QWidget *widget; // handed to the page, which owns it
};

// A transparent page with `heading` at the top and the samples in rows of `columns`, each under
// its caption, centred in its cell.
QWidget *samplePage(const QString &heading, const QList<GallerySample> &samples, int columns);

// Puts a capsule button in its hovered state, as if the pointer rested on it.
void hover(CapsuleButton *button);
