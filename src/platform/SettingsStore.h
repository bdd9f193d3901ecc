#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

// One stored setting. The alternatives never convert into one another: a key holding the string
// "250" has no integer value, and a key holding 2.5 has none either.
using SettingsValue = std::variant<std::int64_t, double, QString, bool, QByteArray>;

// The program's persistent typed key-value settings: one JSON file, by default
// "<XDG config>/Pebblemark/settings.json", rewritten atomically at every change (SavedFile: every
// write checked and flushed before the new file takes the old one's place), so nothing needs
// saving at quit. Lives on the GUI thread; every window's managers share the one store the
// application owns. A missing file reads as empty. A regular file that cannot be read or parsed,
// or is far larger than any settings file, is moved aside (never overwritten), logged once, and
// the store starts from what could be salvaged. Anything else at the path (a link, FIFO, device,
// folder) is never read: one line, an empty store, and the next save replaces the link or node
// itself, never what a link points to. A failed write is logged and reported to the caller; the
// old file stays whole and the value stays in memory for this run.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit SettingsStore(QObject *parent = nullptr);
    // Tests and tools point the store at their own file.
    explicit SettingsStore(const QString &filePath, QObject *parent = nullptr);

    static QString defaultFilePath();
    const QString &filePath() const { return m_filePath; }

    std::optional<SettingsValue> value(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }

    // The value under `key` when it holds a T; absent when the key is missing or holds another
    // type.
    template <typename T> std::optional<T> get(const QString &key) const
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.constEnd())
            return std::nullopt;
        if (const T *typed = std::get_if<T>(&it.value()))
            return *typed;
        return std::nullopt;
    }

    // The value under `key` when it holds a T, otherwise `fallback`. Never fails.
    template <typename T> T get(const QString &key, const T &fallback) const
    {
        return get<T>(key).value_or(fallback);
    }

    std::optional<std::int64_t> integer(const QString &key) const { return get<std::int64_t>(key); }
    std::optional<double> real(const QString &key) const { return get<double>(key); }
    std::optional<QString> string(const QString &key) const { return get<QString>(key); }
    std::optional<bool> boolean(const QString &key) const { return get<bool>(key); }
    std::optional<QByteArray> data(const QString &key) const { return get<QByteArray>(key); }

    // Replaces whatever `key` held, of any type. Writing the value the key already holds changes
    // nothing and writes nothing. A non-finite real cannot be stored in JSON: it is refused,
    // logged. Returns false when the value was refused or did not reach the file (full disk,
    // unwritable folder); the value then lives in memory for this run only.
    bool set(const QString &key, const SettingsValue &value);
    bool setInteger(const QString &key, std::int64_t value)
    {
        return set(key, SettingsValue(value));
    }
    bool setReal(const QString &key, double value) { return set(key, SettingsValue(value)); }
    bool setString(const QString &key, const QString &value)
    {
        return set(key, SettingsValue(value));
    }
    bool setBoolean(const QString &key, bool value) { return set(key, SettingsValue(value)); }
    bool setData(const QString &key, const QByteArray &value)
    {
        return set(key, SettingsValue(value));
    }
    // False when the removal did not reach the file.
    bool remove(const QString &key);

    // Far above any real settings file; a larger one is refused unread.
    static constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

signals:
    void valueChanged(const QString &key);

private:
    void load();
    bool write();
    void moveAside(const QString &problem);

    QString m_filePath;
    QHash<QString, SettingsValue> m_values;
    // Set when a damaged file could not be moved aside: overwriting it would destroy what the
    // user may still recover, so this run keeps its changes in memory only.
    bool m_writesBlocked = false;
};
