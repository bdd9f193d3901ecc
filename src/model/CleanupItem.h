#pragma once

#include "model/FileIdentity.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One cleanable developer-cache location (or one kind of container data) found by the cache scan.
// GUI thread only; made with makeRecord and shared by std::shared_ptr between the view model, the
// screens and the cleaner. `size` and `isSelected` are observed: writing the current value again
// notifies nobody. Container-data items carry a "docker:..." pseudo path and isDockerCommand true.
class CleanupItem final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::int64_t size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setSelected NOTIFY isSelectedChanged)

public:
    CleanupItem(std::string name, std::string path, std::int64_t size, bool isDockerCommand,
        QString itemDescription, std::optional<EntryIdentity> identity = std::nullopt);

    const QUuid &id() const { return m_id; }
    // Bytes: catalogue names may embed a folder entry's name.
    const std::string &name() const { return m_name; }
    const std::string &path() const { return m_path; }
    bool isDockerCommand() const { return m_isDockerCommand; }
    // Empty when the item has no explanation to offer.
    const QString &itemDescription() const { return m_itemDescription; }
    // The entry the scan measured, checked again before the path is deleted; none for
    // container data.
    const std::optional<EntryIdentity> &identity() const { return m_identity; }

    std::int64_t size() const { return m_size; }
    void setSize(std::int64_t size);
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

signals:
    void sizeChanged();
    void isSelectedChanged();

private:
    const QUuid m_id = QUuid::createUuid();
    const std::string m_name;
    const std::string m_path;
    std::int64_t m_size;
    bool m_isSelected = false;
    const bool m_isDockerCommand;
    const QString m_itemDescription;
    const std::optional<EntryIdentity> m_identity;
};

using CleanupItemList = QList<std::shared_ptr<CleanupItem>>;
