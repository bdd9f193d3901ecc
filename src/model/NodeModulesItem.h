#pragma once

#include "model/FileIdentity.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One node_modules folder found by the node_modules scan. GUI thread only; made with makeRecord
// and listed by the view model. `size`, `isSelected` and `lastModified` (whole seconds since 1970,
// absent when the folder could not be stat'ed) are observed: an equal write notifies nobody.
// The creator sets `lastModified` right after construction.
class NodeModulesItem final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::int64_t size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setSelected NOTIFY isSelectedChanged)
    Q_PROPERTY(std::optional<std::int64_t> lastModified READ lastModified WRITE setLastModified
            NOTIFY lastModifiedChanged)

public:
    NodeModulesItem(std::string projectName, std::string projectPath, std::string nodeModulesPath,
        std::int64_t size, std::optional<EntryIdentity> identity = std::nullopt,
        bool isGlobalInstall = false, bool isToolInstall = false);

    const QUuid &id() const { return m_id; }
    const std::string &projectName() const { return m_projectName; }
    const std::string &projectPath() const { return m_projectPath; }
    const std::string &nodeModulesPath() const { return m_nodeModulesPath; }

    // The folder the scan measured, checked again before the path is deleted.
    const std::optional<EntryIdentity> &identity() const { return m_identity; }
    // The scan found the folder laid out as a tool's global install (an npm prefix, for one).
    bool isGlobalInstall() const { return m_isGlobalInstall; }
    // The scan found the folder in an editor's or tool's own place (its extensions, its language
    // servers), not a global install.
    bool isToolInstall() const { return m_isToolInstall; }

    std::int64_t size() const { return m_size; }
    void setSize(std::int64_t size);
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    const std::optional<std::int64_t> &lastModified() const { return m_lastModified; }
    void setLastModified(std::optional<std::int64_t> lastModified);

signals:
    void sizeChanged();
    void isSelectedChanged();
    void lastModifiedChanged();

private:
    const QUuid m_id = QUuid::createUuid();
    const std::string m_projectName;
    const std::string m_projectPath;
    const std::string m_nodeModulesPath;
    std::int64_t m_size;
    bool m_isSelected = false;
    std::optional<std::int64_t> m_lastModified;
    const std::optional<EntryIdentity> m_identity;
    const bool m_isGlobalInstall;
    const bool m_isToolInstall;
};

using NodeModulesItemList = QList<std::shared_ptr<NodeModulesItem>>;
