#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string>

// What resolving a bookmark found: the path it leads to, and whether the object there is no
// longer the one the bookmark recorded.
struct ResolvedBookmark
{
    std::string path;
    bool isStale = false;
};

// Durable references to folders and the counted "access" the program holds on them while it
// works there. A bookmark's bytes record a folder's path, device and inode; resolving finds the
// same object at the path (fresh), another object there (stale: moved away and replaced), or
// nothing (failure; a folder moved elsewhere is not followed). Linux has no sandbox, so starting
// access only checks that the folder can be opened and counts the holders per path.
// GUI thread; one instance shared by the window's access managers and view model. Every call
// reports failure as data; tests subclass it to make creation, resolution or access fail.
class Bookmark
{
public:
    virtual ~Bookmark() = default;

    // The bookmark of what `path` names now (links followed), or absent with `error` set.
    virtual std::optional<QByteArray> create(const std::string &path, QString *error = nullptr);
    virtual std::optional<ResolvedBookmark> resolve(const QByteArray &data);

    // True and counted when the folder at `path` can be opened; false, uncounted, otherwise.
    virtual bool startAccessing(const std::string &path);
    // Balances one successful startAccessing; an unbalanced stop is ignored.
    virtual void stopAccessing(const std::string &path);
    int accessCount(const std::string &path) const;

    // The bytes format itself, for tests that forge or inspect bookmarks.
    struct Contents
    {
        std::string path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    static QByteArray encode(const Contents &contents);
    static std::optional<Contents> decode(const QByteArray &data);

private:
    std::map<std::string, int> m_accessCounts;
};
