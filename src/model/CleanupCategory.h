#pragma once

#include "model/CleanupItem.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>

// One catalogue category of a cache-scan result with its cleanable items. GUI thread only; made
// with makeRecord and owned by the view model's list. Writing `items` always notifies. The derived
// `totalSize` and `allSelected` are computed on every read; their change signals fire whenever
// the list is written or a listed item's size or selection changes, so a bound row stays current.
class CleanupCategory final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CleanupItemList items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(std::int64_t totalSize READ totalSize NOTIFY totalSizeChanged)
    Q_PROPERTY(bool allSelected READ allSelected WRITE setAllSelected NOTIFY allSelectedChanged)

public:
    CleanupCategory(QString name, QString icon, CleanupItemList items = {});

    const QUuid &id() const { return m_id; }
    const QString &name() const { return m_name; }
    // A symbol name, mapped to a glyph by the screens.
    const QString &icon() const { return m_icon; }

    const CleanupItemList &items() const { return m_items; }
    void setItems(CleanupItemList items);

    // Sum of the items' sizes.
    std::int64_t totalSize() const;
    // True when every item is selected; an empty category reads true.
    bool allSelected() const;
    // Sets every item through its own setter, so only items whose flag changes notify.
    void setAllSelected(bool selected);

signals:
    void itemsChanged();
    void totalSizeChanged();
    void allSelectedChanged();

private:
    void watchItems();

    const QUuid m_id = QUuid::createUuid();
    const QString m_name;
    const QString m_icon;
    CleanupItemList m_items;
};
