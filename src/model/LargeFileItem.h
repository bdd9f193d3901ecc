#pragma once

#include "model/FileFootprint.h"
#include "model/FileIdentity.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One large file found by the large-file scan. GUI thread only; made with makeRecord from the
// scan's plain result and listed by the view model. Only `isSelected` changes (observed: an equal
// write notifies nobody). `size` is the logical length, which orders the list; `footprint` is what
// deleting it can give back, which the rows show; `identity` is what the scan saw, checked again
// before the file is deleted.
class LargeFileItem final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSelected READ isSelected WRITE setSelected NOTIFY isSelectedChanged)

public:
    LargeFileItem(std::string name, std::string path, std::int64_t size,
        std::optional<std::int64_t> lastModified, FileIdentity identity, FileFootprint footprint);

    const QUuid &id() const { return m_id; }
    const std::string &name() const { return m_name; }
    const std::string &path() const { return m_path; }
    std::int64_t size() const { return m_size; }
    // Whole seconds since 1970.
    const std::optional<std::int64_t> &lastModified() const { return m_lastModified; }
    const FileIdentity &identity() const { return m_identity; }
    const FileFootprint &footprint() const { return m_footprint; }

    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

signals:
    void isSelectedChanged();

private:
    const QUuid m_id = QUuid::createUuid();
    const std::string m_name;
    const std::string m_path;
    const std::int64_t m_size;
    const std::optional<std::int64_t> m_lastModified;
    bool m_isSelected = false;
    const FileIdentity m_identity;
    const FileFootprint m_footprint;
};

using LargeFileItemList = QList<std::shared_ptr<LargeFileItem>>;
