#include "model/DiskAccessManager.h"

#include "platform/Bookmark.h"
#include "platform/FolderPicker.h"
#include "platform/Logging.h"
#include "platform/SettingsStore.h"

const QString DiskAccessManager::RootDiskBookmarkKey = QStringLiteral("rootDiskBookmark");

DiskAccessManager::DiskAccessManager(
    SettingsStore *settings, Bookmark *bookmarks, FolderPicker *picker, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_bookmarks(bookmarks)
    , m_picker(picker)
{
}

bool DiskAccessManager::ensureAccess()
{
    if (m_hasAccess && m_accessedURL)
        return true;
    return restoreAccess();
}

bool DiskAccessManager::restoreAccess()
{
    return restore(Renewal::Allowed);
}

bool DiskAccessManager::restore(Renewal renewal)
{
    stopAccess();
    const auto data = m_settings->data(RootDiskBookmarkKey);
    if (!data) {
        qCInfo(lcDiskAccessManager, "No saved root disk bookmark found");
        return false;
    }
    const auto resolved = m_bookmarks->resolve(*data);
    if (!resolved) {
        qCCritical(lcDiskAccessManager, "Failed to resolve bookmark data");
        revokeAccess();
        return false;
    }
    const std::string &path = resolved->path;

    if (resolved->isStale) {
        // A bookmark renewed a moment ago that is stale again will not get better by renewing
        // it once more: the second stale result is a failure.
        if (renewal == Renewal::Allowed) {
            qCCritical(lcDiskAccessManager, "Bookmark is stale, attempting refresh");
            if (m_bookmarks->startAccessing(path)) {
                if (saveBookmark(path)) {
                    const bool restored = restore(Renewal::Spent);
                    m_bookmarks->stopAccessing(path);
                    return restored;
                }
                m_bookmarks->stopAccessing(path);
            }
        }
        qCCritical(lcDiskAccessManager, "Could not refresh stale bookmark");
        revokeAccess();
        return false;
    }

    if (!m_bookmarks->startAccessing(path)) {
        qCCritical(lcDiskAccessManager, "startAccessingSecurityScopedResource failed for: %s",
            path.c_str());
        revokeAccess();
        return false;
    }
    setAccess(path, true);
    qCInfo(lcDiskAccessManager, "Disk access active for: %s", path.c_str());
    return true;
}

bool DiskAccessManager::requestAccess()
{
    FolderPickerRequest request;
    request.message = QStringLiteral(
        "Please grant access to the system disk so Quillbay can analyze disk usage.");
    request.prompt = QStringLiteral("Grant Access");
    request.startFolder = std::string("/");
    request.allowsMultipleSelection = false;
    request.showsHiddenFiles = false;
    const auto chosen = m_picker->chooseFolders(request);
    if (!chosen || chosen->empty()) {
        qCInfo(lcDiskAccessManager, "User cancelled disk access panel");
        return false;
    }
    const std::string &path = chosen->front();
    qCInfo(lcDiskAccessManager, "User selected: %s", path.c_str());
    if (!saveBookmark(path)) {
        qCCritical(lcDiskAccessManager, "Failed to save bookmark after user selection");
        return false;
    }
    return restoreAccess();
}

void DiskAccessManager::stopAccess()
{
    if (m_accessedURL) {
        m_bookmarks->stopAccessing(*m_accessedURL);
        qCInfo(
            lcDiskAccessManager, "Stopped security-scoped access for: %s", m_accessedURL->c_str());
    }
    setAccess(std::nullopt, false);
}

void DiskAccessManager::revokeAccess()
{
    stopAccess();
    m_settings->remove(RootDiskBookmarkKey);
    qCInfo(lcDiskAccessManager, "Deleted saved root disk bookmark");
}

bool DiskAccessManager::saveBookmark(const std::string &path)
{
    if (!m_bookmarks->startAccessing(path)) {
        qCCritical(lcDiskAccessManager,
            "Failed to start security scope before saving bookmark for: %s", path.c_str());
        return false;
    }
    QString error;
    const auto bookmark = m_bookmarks->create(path, &error);
    if (!bookmark) {
        qCCritical(lcDiskAccessManager, "Failed to create bookmark: %s", qUtf8Printable(error));
        m_bookmarks->stopAccessing(path);
        return false;
    }
    m_settings->setData(RootDiskBookmarkKey, *bookmark);
    qCInfo(lcDiskAccessManager, "Saved security-scoped bookmark for: %s", path.c_str());
    m_bookmarks->stopAccessing(path);
    return true;
}

void DiskAccessManager::setAccess(std::optional<std::string> url, bool hasAccess)
{
    // hasAccess is true only while the URL is set: set the URL before raising the flag, and
    // lower the flag before clearing the URL.
    const auto setFlag = [this, hasAccess] {
        if (m_hasAccess != hasAccess) {
            m_hasAccess = hasAccess;
            emit hasAccessChanged();
        }
    };
    if (!hasAccess)
        setFlag();
    if (m_accessedURL != url) {
        m_accessedURL = std::move(url);
        emit accessedURLChanged();
    }
    if (hasAccess)
        setFlag();
}
