#pragma once

#include <QAbstractScrollArea>
#include <QMenuBar>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include "ui/common/ActionButtons.h"

// The sizes the window gives a section (the detail area beside the 300-point sidebar, under the
// menu bar) at its default size and at its smallest. The window tests check them against the
// real window.
namespace ScreenFit {

inline int menuBarHeight()
{
    QMenuBar bar;
    bar.addMenu(QStringLiteral("&Quillbay"));
    return bar.sizeHint().height();
}

inline QSize sectionAtDefaultWindow()
{
    return QSize(880 - 300, 600 - menuBarHeight());
}

inline QSize sectionAtSmallestWindow()
{
    return QSize(800 - 300, 540);
}

// What a user can see of `widget`, in `root`'s coordinates: its own rectangle (a capsule button's
// capsule, without its shadow room) cut by every parent's up to `root`.
inline QRect visibleRect(const QWidget &widget, const QWidget &root)
{
    QRect own = widget.rect();
    if (const auto *capsule = qobject_cast<const CapsuleButton *>(&widget))
        own = own.marginsRemoved(capsule->visualMargins());
    QRect visible(widget.mapTo(&root, own.topLeft()), own.size());
    for (const QWidget *parent = widget.parentWidget(); parent && parent != &root;
         parent = parent->parentWidget())
        visible &= QRect(parent->mapTo(&root, QPoint(0, 0)), parent->size());
    return visible & root.rect();
}

// Every shown widget under `root` that is not wholly inside what can be seen of its parent, by
// class and object name. What scrolls inside a scroll area's viewport may leave it; nothing else
// may leave its parent.
inline QStringList childrenOutsideTheirParents(const QWidget &root)
{
    QStringList outside;
    const QList<QWidget *> widgets = root.findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        if (!widget->isVisibleTo(&root) || widget->isWindow())
            continue;
        bool isScrolled = false;
        for (const QWidget *up = widget->parentWidget(); up && up != &root;
             up = up->parentWidget()) {
            const auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
            if (area && area->viewport() == up)
                isScrolled = true;
        }
        if (isScrolled)
            continue;
        QRect own = widget->rect();
        if (const auto *capsule = qobject_cast<const CapsuleButton *>(widget))
            own = own.marginsRemoved(capsule->visualMargins());
        if (own.isEmpty())
            continue;
        const QRect placed(widget->mapTo(&root, own.topLeft()), own.size());
        const QWidget *parent = widget->parentWidget();
        const QRect room = parent == &root ? root.rect() : visibleRect(*parent, root);
        if (!room.contains(placed))
            outside.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#')
                + widget->objectName());
    }
    return outside;
}

} // namespace ScreenFit
