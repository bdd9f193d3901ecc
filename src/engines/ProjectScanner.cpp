/*
 * Walks each scan root through a RootWalk built on SplitWalk. When a directory has a garbage
 * folder name, or is named env and holds a Python venv, its parent is claimed once per root. If
 * that parent holds a project marker and is not protected, its listing is read for every garbage
 * sibling. Each offerable sibling is pushed onto a WorkQueue, measured on the pool while the walk
 * continues, and delivered to onItem as a ProjectGarbageFind. RootWalk's claimed set and found
 * counter are shared by the root's walking threads, hence the mutex and the atomic.
 */
#include "engines/ProjectScanner.h"

#include "concurrency/WorkQueue.h"
#include "engines/FolderScanSupport.h"
#include "engines/SplitWalk.h"
#include "engines/WalkExclusions.h"
#include "model/MountGate.h"
#include "model/PathConstants.h"
#include "model/ProjectGarbageItem.h"
#include "model/Record.h"
#include "platform/ByteCountFormatter.h"
#include "platform/LogLimiter.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    // stat follows links, so a dangling link counts as absent.
    return ::stat(path.c_str(), &info) == 0;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    // For example, "App.xcodeproj" ends with ".xcodeproj"; a text shorter than the suffix never
    // matches.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Compared with whole entry names directly inside a candidate project folder.
const std::set<std::string> &projectMarkerFiles()
{
    // clang-format off
    static const std::set<std::string> names = {
        "package.json", "Cargo.toml", "build.gradle", "build.gradle.kts", "pom.xml", "Makefile",
        "CMakeLists.txt", "pyproject.toml", "setup.py", "setup.cfg", "requirements.txt", "Pipfile",
        "tox.ini", "go.mod", "Gemfile",
    };
    // clang-format on
    return names;
}

// What the walk hands to a measuring worker; projectPath is always folderPath's parent.
struct FoundFolder
{
    std::string projectPath;
    std::string folderPath;
    std::string folderName;
};

// The walk of one root with its per-root state, shared by the root's walking threads.
class RootWalk
{
public:
    RootWalk(const std::string &root, WalkExclusions &exclusions, const DeletionRules &rules,
        const CancellationToken &token, WorkQueue<FoundFolder> &queue,
        const ProjectScanner::ProgressCallback &onProgress, const MountGate &mounts)
        : m_root(root)
        , m_exclusions(exclusions)
        , m_rules(rules)
        , m_token(token)
        , m_queue(queue)
        , m_onProgress(onProgress)
        , m_mounts(mounts)
    {
    }

    void run(int walkThreads, WalkIssues &issues);

private:
    SplitWalk::Step visitDirectory(const DirectoryWalk::Entry &entry, bool isRoot);
    bool claimProject(const std::string &projectPath);
    void collectProjectGarbage(const std::string &projectPath);

    // A reference: a RootWalk must not outlive the root string, which scanProjects keeps alive by
    // using the object only as a temporary.
    const std::string &m_root;
    WalkExclusions &m_exclusions;
    const DeletionRules &m_rules; // the scan's, shared by every root
    const CancellationToken &m_token;
    WorkQueue<FoundFolder> &m_queue;
    const ProjectScanner::ProgressCallback &m_onProgress;
    const MountGate &m_mounts; // the scan's, shared by every root
    std::mutex m_examinedLock;
    // Parents already examined in this root. A second garbage folder of the same project finds its
    // parent here and stops.
    std::set<std::string> m_examinedProjects; // guarded by m_examinedLock
    // Finds of this root only; the first reports 1.
    std::atomic<long> m_found { 0 };
};

void RootWalk::run(int walkThreads, WalkIssues &issues)
{
    m_exclusions.beginRoot(m_root);
    FolderScanSupport::AccessErrors errors(lcProjectScanner(), issues);
    const SplitWalk::Outcome outcome = SplitWalk::run(
        m_root, walkThreads, m_token,
        [this](const DirectoryWalk::Entry &entry, bool isRoot) {
            return visitDirectory(entry, isRoot);
        },
        [&errors](const char *path, int error) { errors.record(path, error); }, &m_mounts);
    // A cancelled walk returns without logging the access-error total.
    if (outcome.cancelled) {
        qCInfo(lcProjectScanner, "Project walk cancelled after finding %ld items", m_found.load());
        return;
    }
    errors.logTotal(m_root);
    qCInfo(lcProjectScanner, "Walk of %s complete: found %ld project garbage items", m_root.c_str(),
        m_found.load());
}

// Exclusions are tested even on the root, but skip names only below it. Tool caches and tool
// install places are rejected before any garbage test, so nothing inside them is offered.
SplitWalk::Step RootWalk::visitDirectory(const DirectoryWalk::Entry &entry, bool isRoot)
{
    const std::string &path = entry.path;
    if (m_exclusions.isExcluded(path)) {
        qCInfo(lcProjectScanner, "Skipping excluded path: %s", path.c_str());
        return SplitWalk::Step::Skip;
    }
    const std::string name(entry.name);
    if (!isRoot && ProjectScanner::skipNames().count(name))
        return SplitWalk::Step::Skip;
    // Another tool's cache holds folders named like any project's, which only that tool may change.
    if (entry.info && m_rules.isToolCache(*entry.info)) {
        qCInfo(
            lcProjectScanner, "Not entering another tool's cache: %s", printablePath(path).c_str());
        return SplitWalk::Step::Skip;
    }
    // Editors and tools install with npm into their own folders: a project there is theirs.
    if (entry.info && m_rules.isToolInstallPlace(*entry.info)) {
        qCInfo(lcProjectScanner, "Not entering an editor's or tool's own folder: %s",
            printablePath(path).c_str());
        return SplitWalk::Step::Skip;
    }
    // A root is always entered, even when its own name marks it as garbage.
    if (!ProjectScanner::isGarbageFolder(name, path) || isRoot)
        return SplitWalk::Step::Enter;
    // A garbage folder is never entered; its parent may be a project, examined once per root.
    const std::string parent = PathComponents::parent(path);
    // Only the first thread to claim a parent examines it. For /w/app with build and dist,
    // whichever of the two is visited second returns Skip here, because the first visit already
    // collected both.
    if (!claimProject(parent))
        return SplitWalk::Step::Skip;
    // A package.json left in the home folder must not offer ~/.cache or ~/build.
    if (m_rules.isProtectedProject(parent)) {
        qCInfo(lcProjectScanner,
            "Not a project (home, a folder above it or a user data folder): %s",
            printablePath(parent).c_str());
    } else if (ProjectScanner::isProjectDirectory(parent)) {
        collectProjectGarbage(parent);
    }
    // A garbage folder is never entered, whether its parent was a project or not.
    return SplitWalk::Step::Skip;
}

bool RootWalk::claimProject(const std::string &projectPath)
{
    std::lock_guard lock(m_examinedLock);
    // insert reports true only for a path not seen before, which makes the claim a test-and-set
    // under the lock.
    return m_examinedProjects.insert(projectPath).second;
}

// Reads the project's listing rather than relying on the walk, so every garbage sibling is found
// in one pass, including ones the walk would reach later or never.
void RootWalk::collectProjectGarbage(const std::string &projectPath)
{
    DIR *dir = ::opendir(projectPath.c_str());
    if (!dir)
        return;
    const std::set<std::string> &garbage = ProjectScanner::garbageFolderNames();
    const std::set<std::string> &venvCandidates = ProjectScanner::venvCandidateNames();
    while (const dirent *entry = ::readdir(dir)) {
        // Tested per entry, so a large listing stops promptly on cancellation.
        if (m_token.isCancelled())
            break;
        const std::string name = entry->d_name;
        const bool needsVenvTest = venvCandidates.count(name) > 0;
        if (!needsVenvTest && !garbage.count(name))
            continue;
        std::string path = PathComponents::join(projectPath, name);
        struct stat info
        {
        };
        // A sibling that does not answer is named by the walk, which meets every entry here.
        if (!m_mounts.answers(path) || ::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        // An env folder counts only if it is a Python venv.
        if (needsVenvTest && !ProjectScanner::isPythonVenv(path))
            continue;
        // The walk never tested the siblings of the folder that led here against the exclusions.
        if (m_exclusions.isExcluded(path)) {
            qCInfo(lcProjectScanner, "Skipping excluded path: %s", path.c_str());
            continue;
        }
        // The rules get the lstat result, so they need not stat the folder again.
        if (!FolderScanSupport::isOfferable(
                path, m_rules.checkProjectFolder(path, &info), lcProjectScanner()))
            continue;
        const long count = ++m_found;
        // projectPath is copied, since later siblings of the same project still need it.
        m_queue.push(FoundFolder { projectPath, std::move(path), name });
        if (m_onProgress)
            m_onProgress(projectPath, count);
    }
    ::closedir(dir);
}

} // namespace

namespace ProjectScanner {

const std::set<std::string> &garbageFolderNames()
{
    // clang-format off
    static const std::set<std::string> names = {
        "node_modules", "target", "build", "dist", ".next", ".cache", "venv", ".venv",
        "__pycache__", ".tox", ".mypy_cache", ".pytest_cache", ".ruff_cache", ".eggs",
    };
    // clang-format on
    return names;
}

// Names that count as garbage only after isPythonVenv confirms them.
const std::set<std::string> &venvCandidateNames()
{
    static const std::set<std::string> names = { "env" };
    return names;
}

const std::set<std::string> &skipNames()
{
    // clang-format off
    static const std::set<std::string> names = {
        ".Trash", ".cache", ".npm", ".nvm", ".pnpm-store", ".cargo", ".rustup", ".gradle",
        ".docker", ".colima", ".lima", ".git", "Library", "Applications", "Pictures", "Music",
        "Movies", "Public", "Contacts", ".vscode", ".cursor", ".idea", ".fleet", ".zed", ".atom",
        ".sublime-text", ".eclipse", ".vs", ".devcontainer", ".bun", ".conda", ".pyenv",
        ".virtualenvs", "miniconda3", "anaconda3", ".android", ".pub-cache", ".gem", ".rbenv",
        ".rvm", ".m2",
    };
    // clang-format on
    static const std::set<std::string> withToolingFolders = [] {
        // Merged once with the tooling folder names on first use; the static initialisation is
        // thread-safe.
        std::set<std::string> all = names;
        all.insert(
            PathConstants::ToolingFolderNames.begin(), PathConstants::ToolingFolderNames.end());
        return all;
    }();
    return withToolingFolders;
}

bool isPythonVenv(const std::string &path)
{
    // Any one marker is enough. The bin checks use stat, so a broken interpreter link does not
    // count.
    for (const char *marker : { "pyvenv.cfg", "bin/python", "bin/python3" }) {
        if (exists(PathComponents::join(path, marker)))
            return true;
    }
    return false;
}

bool isGarbageFolder(const std::string &name, const std::string &path)
{
    if (garbageFolderNames().count(name))
        return true;
    // An env folder is confirmed by looking on disk; every other name is decided by the list
    // alone.
    return venvCandidateNames().count(name) && isPythonVenv(path);
}

// False when the folder cannot be listed. The first marker found ends the listing.
bool isProjectDirectory(const std::string &path)
{
    DIR *dir = ::opendir(path.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // Xcode projects and workspaces are folders with a suffix, so they are matched by the end
        // of the name.
        if (projectMarkerFiles().count(std::string(name)) || endsWith(name, ".xcodeproj")
            || endsWith(name, ".xcworkspace")) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::vector<WalkIssue> scanProjects(const std::vector<std::string> &roots,
    const std::set<std::string> &excluded, const DeletionRules &rules,
    const CancellationToken &token, const FindCallback &onItem, const ProgressCallback &onProgress,
    int workerCount)
{
    FolderScanSupport::logScanStart(
        lcProjectScanner(), "Starting project scan in:", roots, excluded);
    WalkIssues issues;
    LogLimiter findLines;
    const MountGate mounts(roots);
    {
        // Each worker measures one FoundFolder; workerCount bounds how many run at once, as it
        // bounds the walking threads.
        WorkQueue<FoundFolder> queue(
            workerCount,
            [&](FoundFolder &folder) {
                // Once stopped, the finds still queued are dropped unmeasured.
                if (token.isCancelled())
                    return;
                const auto measurement
                    = FolderScanSupport::measureFolder(folder.folderPath, token, &mounts);
                if (!measurement)
                    return;
                // A braced list is evaluated left to right, so last() reads projectPath before the
                // next clause moves it.
                ProjectGarbageFind find { PathComponents::last(folder.projectPath),
                    std::move(folder.projectPath), std::move(folder.folderName),
                    std::move(folder.folderPath), measurement->size, measurement->lastModified,
                    measurement->identity };
                if (findLines.admit())
                    qCInfo(lcProjectScanner, "  %s/%s: %s", find.projectName.c_str(),
                        find.folderName.c_str(), qPrintable(formatByteCount(find.size)));
                // Checked again so that a folder whose measurement finished during cancellation is
                // not delivered.
                if (!token.isCancelled() && onItem)
                    onItem(find);
            },
            WorkQueue<FoundFolder>::ExtraWorkers::WhileOnDisk);
        WalkExclusions exclusions(excluded);
        for (const std::string &root : roots) {
            if (token.isCancelled())
                break;
            // A fresh RootWalk per root, so the claimed projects and the found count start empty
            // for each root.
            RootWalk(root, exclusions, rules, token, queue, onProgress, mounts)
                .run(workerCount, issues);
        }
        // Reached once every root's walk has returned, so nothing is pushed after it.
        queue.finish();
    }
    findLines.logSummary(lcProjectScanner, "project garbage folders found");
    qCInfo(lcProjectScanner, "Project scan finished (cancelled: %s)",
        FolderScanSupport::boolText(token.isCancelled()));
    return issues.take();
}

std::shared_ptr<ProjectGarbageItem> makeItem(const ProjectGarbageFind &find)
{
    auto item = makeRecord<ProjectGarbageItem>(find.projectName, find.projectPath, find.folderName,
        find.folderPath, find.size, find.identity);
    // Set apart from the constructor, as in the node_modules records.
    item->setLastModified(find.lastModified);
    return item;
}

} // namespace ProjectScanner
