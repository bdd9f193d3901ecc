#include "engines/GitTrackedFiles.h"

#include "model/ScanPaths.h"
#include "platform/LongPath.h"
#include "platform/PathComponents.h"

#include <git2.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

namespace {

// libgit2 is set up once per process and never shut down: scans on several threads share it.
void initialiseLibgit2()
{
    static const bool initialised = [] {
        git_libgit2_init();
        // Only the index is read, and nothing a repository's configuration names is run: a
        // repository of another owner tracks its files all the same.
        git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
        return true;
    }();
    (void)initialised;
}

std::string lastGitError(const char *what)
{
    const git_error *error = git_error_last();
    return std::string(what) + ": " + (error && error->message ? error->message : "unknown error");
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

struct GitTrackedFiles::Repository
{
    std::once_flag loaded;
    std::atomic<bool> isReported { false };
    bool isReadable = false;
    std::string problem;
    std::vector<std::string> paths; // sorted; relative to the work tree, "/" between components

    void load(const std::string &top);
    bool holds(const std::string &relative) const;
};

void GitTrackedFiles::Repository::load(const std::string &top)
{
    initialiseLibgit2();
    git_repository *repository = nullptr;
    if (git_repository_open_ext(&repository, top.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr)
        != 0) {
        problem = lastGitError("cannot open");
        return;
    }
    // The index lists paths relative to the work tree, which for a worktree or a submodule is
    // the folder holding its ".git" file; a repository whose work tree lies elsewhere (or has
    // none) is not read as if it were here.
    const char *workdir = git_repository_workdir(repository);
    if (!workdir) {
        problem = "a bare repository";
    } else if (withoutTrailingSlash(workdir) != top
        && resolvePath(withoutTrailingSlash(workdir)) != resolvePath(top)) {
        problem = std::string("its work tree is ") + workdir;
    } else {
        git_index *index = nullptr;
        if (git_repository_index(&index, repository) != 0) {
            problem = lastGitError("cannot read the index");
        } else {
            const std::size_t count = git_index_entrycount(index);
            paths.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                if (const git_index_entry *entry = git_index_get_byindex(index, i))
                    paths.emplace_back(entry->path);
            }
            git_index_free(index);
            std::sort(paths.begin(), paths.end());
            isReadable = true;
        }
    }
    git_repository_free(repository);
}

bool GitTrackedFiles::Repository::holds(const std::string &relative) const
{
    if (relative.empty())
        return !paths.empty();
    // The folder itself (a submodule's entry), or any path below it; "build.txt" and "build-x"
    // sort between "build" and "build/", so both are looked for separately.
    if (std::binary_search(paths.begin(), paths.end(), relative))
        return true;
    const std::string prefix = relative + "/";
    const auto below = std::lower_bound(paths.begin(), paths.end(), prefix);
    return below != paths.end() && below->starts_with(prefix);
}

GitTrackedFiles::GitTrackedFiles() = default;
GitTrackedFiles::~GitTrackedFiles() = default;

std::string GitTrackedFiles::repositoryFolderOf(const std::string &folder)
{
    std::vector<std::string> asked;
    std::string owner;
    for (std::string current = withoutTrailingSlash(folder);;
         current = PathComponents::parent(current)) {
        {
            std::lock_guard lock(m_lock);
            if (const auto known = m_owners.find(current); known != m_owners.end()) {
                owner = known->second;
                break;
            }
        }
        asked.push_back(current);
        struct stat info
        {
        };
        // A ".git" that cannot be looked at is taken as there: the repository then cannot be
        // read, and the folder is kept. Folders deeper than PATH_MAX are looked at in pieces.
        if (LongPath::lstat(PathComponents::join(current, ".git"), info) == 0
            || (errno != ENOENT && errno != ENOTDIR)) {
            owner = current;
            break;
        }
        if (current == "/" || !current.starts_with('/'))
            break;
    }
    std::lock_guard lock(m_lock);
    for (std::string &path : asked)
        m_owners.emplace(std::move(path), owner);
    return owner;
}

std::shared_ptr<GitTrackedFiles::Repository> GitTrackedFiles::repositoryAt(const std::string &top)
{
    std::shared_ptr<Repository> repository;
    {
        std::lock_guard lock(m_lock);
        auto &slot = m_repositories[top];
        if (!slot)
            slot = std::make_shared<Repository>();
        repository = slot;
    }
    std::call_once(repository->loaded, [&] { repository->load(top); });
    return repository;
}

GitTrackedFiles::Answer GitTrackedFiles::check(const std::string &folder)
{
    Answer answer;
    const std::string path = withoutTrailingSlash(folder);
    answer.repository = repositoryFolderOf(path);
    if (answer.repository.empty())
        return answer;
    const std::shared_ptr<Repository> repository = repositoryAt(answer.repository);
    if (!repository->isReadable) {
        answer.verdict = Verdict::Unreadable;
        answer.problem = repository->problem;
        answer.isFirstReport = !repository->isReported.exchange(true);
        return answer;
    }
    const std::string relative = path.size() > answer.repository.size()
        ? path.substr(answer.repository == "/" ? 1 : answer.repository.size() + 1)
        : std::string();
    answer.verdict = repository->holds(relative) ? Verdict::Tracked : Verdict::Untracked;
    return answer;
}
