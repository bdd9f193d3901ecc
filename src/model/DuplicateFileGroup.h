#pragma once

#include "model/DuplicateFileItem.h"

#include <QObject>
#include <QUuid>

#include <cstdint>
#include <string>

// A group of byte-identical files; the first item is the copy that is kept (DuplicateScanner::Group
// says which), the others are in ascending path order. GUI thread only; made with makeRecord and
// listed by the view model. Writing `items` always notifies. `wastedSize` and `displayName` are
// computed on every read; their signals fire whenever the list is written (and, for wastedSize,
// when a listed item's selection changes).
class DuplicateFileGroup final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(DuplicateFileItemList items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(std::int64_t wastedSize READ wastedSize NOTIFY wastedSizeChanged)
    Q_PROPERTY(std::string displayName READ displayName NOTIFY displayNameChanged)

public:
    DuplicateFileGroup(std::string hash, std::int64_t fileSize, DuplicateFileItemList items);

    const QUuid &id() const { return m_id; }
    // Lowercase hexadecimal SHA-256 of the shared content.
    const std::string &hash() const { return m_hash; }
    // Length of each copy, in bytes.
    std::int64_t fileSize() const { return m_fileSize; }

    const DuplicateFileItemList &items() const { return m_items; }
    void setItems(DuplicateFileItemList items);

    // fileSize x (copies - 1): the space every copy but the kept one takes, whatever is
    // selected (a group always keeps one copy). Empty group: 0.
    std::int64_t wastedSize() const;
    // Name of the first (kept) copy, or "Unknown" for an empty group.
    std::string displayName() const;

signals:
    void itemsChanged();
    void wastedSizeChanged();
    void displayNameChanged();

private:
    void watchItems();

    const QUuid m_id = QUuid::createUuid();
    const std::string m_hash;
    const std::int64_t m_fileSize;
    DuplicateFileItemList m_items;
};
