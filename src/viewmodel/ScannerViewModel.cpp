#include "viewmodel/ScannerViewModel.h"

#include "model/FolderAccessManager.h"
#include "platform/Bookmark.h"
#include "platform/UsageAnalytics.h"

#include <algorithm>

namespace {

bool usesUserRoots(UsageEvents::ScanType scanType)
{
    return scanType == UsageEvents::ScanType::LargeFiles
        || scanType == UsageEvents::ScanType::Duplicates;
}

} // namespace

ScannerViewModel::ScannerViewModel(
    ScannerServices services, FolderAccessManager *folderAccess, QObject *parent)
    : ScannerViewModelState(parent)
    , m_services(std::move(services))
    , m_folderAccess(folderAccess)
    , m_largeFilesMinSizeMB(QStringLiteral("largeFilesMinSizeMB"), DefaultLargeFilesMinSizeMB,
          m_services.settings, [](const std::int64_t &value) {
              // Below 1 every file is "large"; above the limit the size in bytes overflows.
              return value >= 1 && value <= MaxLargeFilesMinSizeMB;
          })
{
}

ScannerViewModel::~ScannerViewModel()
{
    // Stops every run, drops what their workers send from now on and ends the access they hold;
    // workers still inside an engine are not waited for.
    m_runner.shutdown();
}

bool ScannerViewModel::hasAnyAccess() const
{
    const DiskAccessManager *disk = diskAccessManager();
    if (disk && disk->hasAccess())
        return true;
    const auto &folders = m_folderAccess->grantedFolders();
    return std::any_of(folders.begin(), folders.end(),
        [](const GrantedFolder &folder) { return folder.isReachable; });
}

PathSet ScannerViewModel::excludedPathSet() const
{
    PathSet excluded;
    for (const ExcludedPath &entry : m_folderAccess->excludedPaths())
        excluded.insert(normalisedPath(entry.path));
    return excluded;
}

std::optional<std::string> ScannerViewModel::activeRootDisk() const
{
    const DiskAccessManager *disk = diskAccessManager();
    if (!disk || !disk->hasAccess() || !disk->accessedURL())
        return std::nullopt;
    return normalisedPath(*disk->accessedURL());
}

ScanRoots ScannerViewModel::resolvedGrantedFolders() const
{
    ScanRoots folders;
    for (const GrantedFolder &folder : m_folderAccess->grantedFolders()) {
        if (!folder.isReachable)
            continue;
        // Staleness does not matter here: the folder now at the path is what the user sees.
        const auto resolved = m_services.access->resolve(folder.bookmarkData);
        if (resolved)
            folders.push_back(normalisedPath(resolved->path));
    }
    return folders;
}

ScanRoots ScannerViewModel::scanRoots() const
{
    ScanRoots roots;
    if (const auto rootDisk = activeRootDisk())
        roots.push_back(*rootDisk);
    for (std::string &candidate : resolvedGrantedFolders()) {
        // Byte comparison: two names that look alike are two folders on Linux.
        const bool covered
            = std::any_of(roots.begin(), roots.end(), [&candidate](const std::string &root) {
                  return root == "/" || matchesBase(candidate, root);
              });
        if (!covered)
            roots.push_back(std::move(candidate));
    }
    return roots;
}

ScanRoots ScannerViewModel::userScanRoots() const
{
    ScanRoots roots = resolvedGrantedFolders();
    if (roots.empty()) {
        if (const auto rootDisk = activeRootDisk())
            roots.push_back(*rootDisk);
    }
    return roots;
}

std::optional<ScanScope> ScannerViewModel::startScope(UsageEvents::ScanType scanType) const
{
    if (!hasAnyAccess())
        return std::nullopt;
    ScanRoots roots = usesUserRoots(scanType) ? userScanRoots() : scanRoots();
    if (roots.empty())
        return std::nullopt;
    return ScanScope { std::move(roots), excludedPathSet() };
}

ScopedAccessToken ScannerViewModel::beginScopedAccess()
{
    ScopedAccessToken token;
    // The grant's own flag is not consulted: a URL that is still set is worth holding open.
    const DiskAccessManager *disk = diskAccessManager();
    if (disk && disk->accessedURL() && m_services.access->startAccessing(*disk->accessedURL()))
        token.rootURL = *disk->accessedURL();
    token.folderURLs = m_folderAccess->startAccessingGrantedFolders();
    return token;
}

void ScannerViewModel::endScopedAccess(const ScopedAccessToken &token)
{
    if (token.rootURL)
        m_services.access->stopAccessing(*token.rootURL);
    for (const std::string &folder : token.folderURLs)
        m_services.access->stopAccessing(folder);
}

void ScannerViewModel::runWithScopedAccess(
    const FlowRunner::Run &run, std::function<void(const FlowRunner::Events &)> work)
{
    m_runner.run(
        run, std::move(work), [this, token = beginScopedAccess()] { endScopedAccess(token); });
}

void ScannerViewModel::markScanStarted(UsageEvents::ScanType scanType)
{
    const QDateTime now = m_services.clock->now();
    m_mvpScanStartedAt.change(
        [&](ScanStartTimes &times) { times.insert(UsageEvents::name(scanType), now); });
    UsageEvents::trackScanStarted(*m_services.usageEvents, scanType);
}

void ScannerViewModel::markScanFinished(UsageEvents::ScanType scanType, std::int64_t itemCount)
{
    std::optional<QDateTime> startedAt;
    m_mvpScanStartedAt.change([&](ScanStartTimes &times) {
        const auto found = times.find(UsageEvents::name(scanType));
        if (found != times.end()) {
            startedAt = found.value();
            times.erase(found);
        }
    });
    // Whole seconds, toward zero; a clock set back gives a negative figure, which the event
    // clamps to 0.
    const std::int64_t duration
        = startedAt ? startedAt->msecsTo(m_services.clock->now()) / 1000 : 0;
    UsageEvents::trackScanCompleted(*m_services.usageEvents, scanType, itemCount, duration);
}
