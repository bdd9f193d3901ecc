#pragma once

#include "viewmodel/ScannerServices.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

// How a stored setting converts to a value type; absent when it does not. Whole numbers: a stored
// integer, or a real whose value is exactly a whole number within range (100.0 reads as 100);
// a string of digits, a fraction, a Boolean or anything else does not convert.
template <typename T> struct SettingConversion;

template <> struct SettingConversion<std::int64_t>
{
    static std::optional<std::int64_t> from(const SettingsValue &stored)
    {
        if (const auto *integer = std::get_if<std::int64_t>(&stored))
            return *integer;
        if (const auto *real = std::get_if<double>(&stored)) {
            // 2^63 is the first real beyond the integers; the test also rejects NaN and infinity.
            constexpr double Limit = 9223372036854775808.0;
            if (std::trunc(*real) == *real && *real >= -Limit && *real < Limit)
                return static_cast<std::int64_t>(*real);
        }
        return std::nullopt;
    }
};

// One stored setting read through the settings at every use: nothing is cached, so a change made
// on the settings screen applies at the next read. A missing key, a value that does not convert,
// or one the acceptance test refuses reads as the default, silently. GUI thread.
template <typename T> class AppStorageBacked
{
public:
    using Accepts = std::function<bool(const T &)>;

    AppStorageBacked(
        QString key, T defaultValue, const SettingsReader *settings, Accepts accepts = {})
        : m_key(std::move(key))
        , m_defaultValue(std::move(defaultValue))
        , m_settings(settings)
        , m_accepts(std::move(accepts))
    {
    }

    const QString &key() const { return m_key; }
    const T &defaultValue() const { return m_defaultValue; }

    T wrappedValue() const
    {
        const std::optional<SettingsValue> stored = m_settings->value(m_key);
        if (!stored)
            return m_defaultValue;
        const std::optional<T> converted = SettingConversion<T>::from(*stored);
        if (!converted || (m_accepts && !m_accepts(*converted)))
            return m_defaultValue;
        return *converted;
    }

private:
    QString m_key;
    T m_defaultValue;
    const SettingsReader *m_settings; // not owned; outlives the record
    Accepts m_accepts;
};
