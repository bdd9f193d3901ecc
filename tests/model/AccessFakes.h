#pragma once

#include "platform/Bookmark.h"
#include "platform/FolderPicker.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

// A folder dialog that gives the scripted answers in order (absent: cancelled) and remembers
// how it was asked.
class ScriptedPicker : public FolderPicker
{
public:
    void answer(std::vector<std::string> folders) { m_answers.emplace_back(std::move(folders)); }
    void cancel() { m_answers.emplace_back(std::nullopt); }

    std::optional<std::vector<std::string>> chooseFolders(
        const FolderPickerRequest &request) override
    {
        requests.push_back(request);
        if (m_answers.empty())
            return std::nullopt;
        auto next = m_answers.front();
        m_answers.pop_front();
        return next;
    }

    std::vector<FolderPickerRequest> requests;

private:
    std::deque<std::optional<std::vector<std::string>>> m_answers;
};

// The real bookmarks, with failures on demand: the checks the real ones make cannot fail for
// root on a readable temporary tree.
class FailingBookmark : public Bookmark
{
public:
    std::optional<QByteArray> create(const std::string &path, QString *error) override
    {
        if (failCreate.count(path)) {
            if (error)
                *error = QStringLiteral("Injected failure");
            return std::nullopt;
        }
        return Bookmark::create(path, error);
    }
    std::optional<ResolvedBookmark> resolve(const QByteArray &data) override
    {
        auto resolved = Bookmark::resolve(data);
        if (resolved && alwaysStale)
            resolved->isStale = true;
        return resolved;
    }
    bool startAccessing(const std::string &path) override
    {
        return failAccess.count(path) ? false : Bookmark::startAccessing(path);
    }

    std::set<std::string> failCreate;
    std::set<std::string> failAccess;
    bool alwaysStale = false;
};
