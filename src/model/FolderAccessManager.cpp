/*
 * Keeps the granted folders and the excluded directories in memory and mirrors each list into the
 * settings store as a JSON array under its own key. Restoring decodes the saved array one element
 * at a time and skips damaged ones; granted folders are then resolved through the bookmark
 * service, and stale ones are renewed inside a start/stop access pair before the whole list is
 * saved back. The folder dialog feeds addGrantedFolder for grants and normaliseExclusion for
 * exclusions. Where a change is both signalled and saved, the signal comes first.
 */
#include "model/FolderAccessManager.h"

#include "model/AccessJson.h"
#include "platform/Bookmark.h"
#include "platform/FolderPicker.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"
#include "platform/SettingsStore.h"

#include <QJsonArray>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// A chosen folder's path as the dialog reports it: no trailing "/" except for "/" itself.
std::string folderPath(std::string path)
{
    // The size check keeps the root: "/a/b//" becomes "/a/b", while "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Removes "." and ".." segments and repeated slashes without touching the file system.
std::string standardise(const std::string &path)
{
    // Splits on "/" and rebuilds the path from the segments. Example: "/a/./b//../c" keeps a, b,
    // drops b at "..", keeps c, and gives "/a/c". A ".." at the top is dropped ("/../x" gives
    // "/x"), and a relative input comes back absolute ("a/b" gives "/a/b").
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Using "<=" lets the last segment after the final "/" be read; start then passes the size and
    // the loop ends. An empty path reads one empty segment.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string &part : parts)
        result += "/" + part;
    // No segments left (input "", "/" or "/..") yields the root.
    return result.empty() ? "/" : result;
}

// An excluded directory as it is stored and compared: standardised, links resolved where the
// path exists, and one trailing "/" dropped, which turns the root "/" into "".
std::string normaliseExclusion(const std::string &chosen)
{
    std::string path = standardise(chosen);
    // Where realPath gives no value, the standardised text is kept as it is.
    if (std::optional<std::string> resolved = PathComponents::realPath(path))
        path = std::move(*resolved);
    // After standardise only the root ends in "/", so this mainly maps every choice of the root to
    // the same "".
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

// The pointer lives only as long as `s`; each call site passes it within the same log statement.
const char *text(const std::string &s)
{
    return s.c_str();
}

} // namespace

const QString FolderAccessManager::GrantedFoldersKey = QStringLiteral("grantedFolderBookmarks");
const QString FolderAccessManager::ExcludedPathsKey = QStringLiteral("excludedScanPaths");

FolderAccessManager::FolderAccessManager(
    SettingsStore *settings, Bookmark *bookmarks, FolderPicker *picker, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_bookmarks(bookmarks)
    , m_picker(picker)
{
}

// Unlike the granted folders, the restored exclusions are not saved back.
void FolderAccessManager::restoreExcludedPaths()
{
    // Exclusions load silently: a missing or unreadable value leaves the list as it is.
    const auto data = m_settings->data(ExcludedPathsKey);
    if (!data)
        return;
    const auto array = AccessJson::decodeArray(*data);
    if (!array)
        return;
    std::vector<ExcludedPath> paths;
    for (qsizetype i = 0; i < array->size(); ++i) {
        if (auto path = ExcludedPath::fromJson(array->at(i)))
            paths.push_back(std::move(*path));
        else
            qCCritical(lcFolderAccess, "Skipped damaged saved exclusion at position %ld", long(i));
    }
    // Replaces the list rather than merging into it, even when every element was damaged and the
    // result is empty.
    m_excludedPaths = std::move(paths);
    emit excludedPathsChanged();
    qCInfo(lcFolderAccess, "Restored %ld excluded paths", long(m_excludedPaths.size()));
}

void FolderAccessManager::restoreGrantedFolders()
{
    const auto data = m_settings->data(GrantedFoldersKey);
    if (!data) {
        qCInfo(lcFolderAccess, "No saved bookmarks to restore");
        return;
    }
    const auto array = AccessJson::decodeArray(*data);
    if (!array) {
        qCCritical(lcFolderAccess, "Failed to decode saved bookmarks");
        return;
    }
    // One damaged element must not cost the others: keep every readable grant.
    std::vector<GrantedFolder> saved;
    for (qsizetype i = 0; i < array->size(); ++i) {
        if (auto folder = GrantedFolder::fromJson(array->at(i)))
            saved.push_back(std::move(*folder));
        else
            qCCritical(lcFolderAccess, "Skipped damaged saved bookmark at position %ld", long(i));
    }
    qCInfo(lcFolderAccess, "Restoring %ld bookmarks", long(saved.size()));

    // An unresolved bookmark stays in the list under its old path, marked unreachable and stale. A
    // resolved one takes the resolved path.
    for (GrantedFolder &folder : saved) {
        const auto resolved = m_bookmarks->resolve(folder.bookmarkData);
        if (!resolved) {
            folder.isReachable = false;
            folder.isStale = true;
            qCCritical(lcFolderAccess, "Cannot resolve bookmark for: %s", text(folder.path));
            continue;
        }
        folder.path = resolved->path;
        folder.isStale = resolved->isStale;
        folder.isReachable = true;
        if (!resolved->isStale)
            continue;
        qCInfo(lcFolderAccess, "Bookmark stale, refreshing: %s", text(folder.path));
        // If access cannot start, the folder stays reachable but stale and keeps its old bookmark
        // data.
        if (!m_bookmarks->startAccessing(folder.path))
            continue;
        // If renewal fails, isStale stays true. stopAccessing still runs because access was
        // started.
        if (const auto renewed = m_bookmarks->create(folder.path)) {
            folder.bookmarkData = *renewed;
            folder.isStale = false;
            qCInfo(lcFolderAccess, "Refreshed stale bookmark: %s", text(folder.path));
        }
        m_bookmarks->stopAccessing(folder.path);
    }
    // Unresolvable entries are saved too, so they survive until the user removes them.
    setGrantedFolders(std::move(saved));
    saveGrantedFolders();
}

void FolderAccessManager::grantFolders()
{
    FolderPickerRequest request;
    request.title = QStringLiteral("Grant Folder Access");
    request.message = QStringLiteral("Select folders you want Quillbay to scan and clean.");
    request.allowsMultipleSelection = true;
    request.showsHiddenFiles = true;
    const auto chosen = m_picker->chooseFolders(request);
    // A cancelled dialog saves nothing. Otherwise one save follows, even if every add failed.
    if (!chosen)
        return;
    for (const std::string &path : *chosen)
        addGrantedFolder(path);
    saveGrantedFolders();
}

void FolderAccessManager::addGrantedFolder(const std::string &chosen)
{
    const std::string path = folderPath(chosen);
    // The bookmark is created only while access is started. Each return after a successful start
    // ends that access.
    if (!m_bookmarks->startAccessing(path)) {
        qCCritical(lcFolderAccess, "Failed to start security scope for: %s", text(path));
        return;
    }
    QString error;
    const auto bookmark = m_bookmarks->create(path, &error);
    if (!bookmark) {
        qCCritical(lcFolderAccess, "Failed to create bookmark for %s: %s", text(path),
            qUtf8Printable(error));
        m_bookmarks->stopAccessing(path);
        return;
    }
    // Duplicates are matched on the trimmed path. A second grant of the same folder refreshes its
    // bookmark and keeps its id and name.
    const auto existing = std::find_if(m_grantedFolders.begin(), m_grantedFolders.end(),
        [&path](const GrantedFolder &f) { return f.path == path; });
    if (existing != m_grantedFolders.end()) {
        existing->bookmarkData = *bookmark;
        existing->isStale = false;
        existing->isReachable = true;
        qCInfo(lcFolderAccess, "Refreshed bookmark for: %s", text(path));
    } else {
        // A new grant gets a fresh id, its bookmark, and the last path component as its name.
        m_grantedFolders.push_back(
            { QUuid::createUuid(), *bookmark, PathComponents::last(path), path });
        qCInfo(lcFolderAccess, "Added bookmark for: %s", text(path));
    }
    emit grantedFoldersChanged();
    m_bookmarks->stopAccessing(path);
}

void FolderAccessManager::removeGrantedFolder(const QUuid &id)
{
    // An unknown id removes nothing but still notifies and saves.
    std::erase_if(m_grantedFolders, [&id](const GrantedFolder &f) { return f.id == id; });
    emit grantedFoldersChanged();
    saveGrantedFolders();
    qCInfo(lcFolderAccess, "Removed folder bookmark (id: %s)",
        qUtf8Printable(AccessJson::uuidText(id)));
}

void FolderAccessManager::excludeDirectories()
{
    FolderPickerRequest request;
    request.title = QStringLiteral("Exclude Directories");
    request.message = QStringLiteral("Select directories to exclude from scanning.");
    request.allowsMultipleSelection = true;
    request.showsHiddenFiles = true;
    const auto chosen = m_picker->chooseFolders(request);
    if (!chosen)
        return;
    bool added = false;
    for (const std::string &choice : *chosen) {
        // Duplicates are judged on the normalised form, so "/a/b/" and "/a/./b" count once. The
        // display name comes from the raw choice.
        const std::string path = normaliseExclusion(choice);
        const bool known = std::any_of(m_excludedPaths.begin(), m_excludedPaths.end(),
            [&path](const ExcludedPath &e) { return e.path == path; });
        if (known)
            continue;
        m_excludedPaths.push_back({ QUuid::createUuid(), path, PathComponents::last(choice) });
        added = true;
        qCInfo(lcFolderAccess, "Added exclusion: %s", text(path));
    }
    // The signal fires only if something was added, yet the list is saved either way.
    if (added)
        emit excludedPathsChanged();
    saveExcludedPaths();
}

void FolderAccessManager::removeExcludedPath(const QUuid &id)
{
    std::erase_if(m_excludedPaths, [&id](const ExcludedPath &e) { return e.id == id; });
    emit excludedPathsChanged();
    saveExcludedPaths();
    qCInfo(lcFolderAccess, "Removed exclusion (id: %s)", qUtf8Printable(AccessJson::uuidText(id)));
}

void FolderAccessManager::saveGrantedFolders()
{
    QJsonArray array;
    for (const GrantedFolder &folder : m_grantedFolders)
        array.append(folder.toJson());
    // Writes the whole list and replaces the previous saved value.
    m_settings->setData(GrantedFoldersKey, AccessJson::encodeArray(array));
}

void FolderAccessManager::saveExcludedPaths()
{
    QJsonArray array;
    for (const ExcludedPath &path : m_excludedPaths)
        array.append(path.toJson());
    m_settings->setData(ExcludedPathsKey, AccessJson::encodeArray(array));
}

std::vector<std::string> FolderAccessManager::startAccessingGrantedFolders()
{
    std::vector<std::string> started;
    for (const GrantedFolder &folder : m_grantedFolders) {
        if (!folder.isReachable)
            continue;
        // The bookmark is resolved again instead of using the stored path. The returned paths are
        // the freshly resolved ones, which the caller must stop. A failure to resolve or to start
        // access skips the folder without a log line.
        const auto resolved = m_bookmarks->resolve(folder.bookmarkData);
        if (resolved && m_bookmarks->startAccessing(resolved->path))
            started.push_back(resolved->path);
    }
    return started;
}

void FolderAccessManager::setGrantedFolders(std::vector<GrantedFolder> folders)
{
    m_grantedFolders = std::move(folders);
    // Every replacement notifies, including one that leaves the list equal.
    emit grantedFoldersChanged();
}
