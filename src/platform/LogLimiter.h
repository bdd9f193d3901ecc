#pragma once

#include <QLoggingCategory>

#include <atomic>
#include <cstdint>
#include <string>

// Keeps a scan's per-item log lines to a readable number: the first `limit` lines pass, the rest
// are only counted and summed up in one line at the end ("... and 999,700 more scanned walks"),
// so a folder of a million files costs a few hundred lines, not a million. One limiter per kind
// of line per scan. Thread-safe: walkers on many threads ask at once.
class LogLimiter
{
public:
    static constexpr std::uint64_t DefaultLimit = 200;

    explicit LogLimiter(std::uint64_t limit = DefaultLimit)
        : m_limit(limit)
    {
    }

    // True while the line may be written; every call counts.
    bool admit() { return m_seen.fetch_add(1, std::memory_order_relaxed) < m_limit; }
    std::uint64_t heldBack() const;

    // Logs "... and N more <what>" at info level on `category` when lines were held back; nothing
    // otherwise.
    void logSummary(const QLoggingCategory &(*category)(), const char *what) const;

    // "999,700": a count as the summary line writes it.
    static std::string grouped(std::uint64_t count);

private:
    const std::uint64_t m_limit;
    std::atomic<std::uint64_t> m_seen { 0 };
};
