#include "platform/ByteCountFormatter.h"

#include <array>

namespace {

struct Unit
{
    const char *name;
    int decimals;
};

// Index k is the unit of 1000^k bytes.
constexpr std::array<Unit, 5> Units { { { "bytes", 0 }, { "KB", 0 }, { "MB", 1 }, { "GB", 2 },
    { "TB", 2 } } };

constexpr std::uint64_t powerOfTen(int exponent)
{
    std::uint64_t value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// `magnitude` in units of 10^-decimals of unit k, rounded half away from zero. Integer arithmetic
// keeps every int64 amount exact (a double loses the last bytes of large values).
std::uint64_t scaledAmount(std::uint64_t magnitude, std::size_t unit)
{
    const std::uint64_t divisor = powerOfTen(3 * static_cast<int>(unit) - Units[unit].decimals);
    const std::uint64_t quotient = magnitude / divisor;
    const std::uint64_t remainder = magnitude % divisor;
    return quotient + (remainder >= divisor - remainder ? 1 : 0);
}

QString withGroupSeparators(std::uint64_t whole)
{
    QString digits = QString::number(whole);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

} // namespace

QString formatByteCount(std::int64_t bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");

    // Unsigned magnitude so that the most negative amount has a positive counterpart.
    const std::uint64_t magnitude = bytes < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(bytes)
                                              : static_cast<std::uint64_t>(bytes);
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();

    if (magnitude < 1000) {
        const QString unit = magnitude == 1 ? QStringLiteral("byte") : QStringLiteral("bytes");
        return sign + QString::number(magnitude) + QLatin1Char(' ') + unit;
    }

    std::size_t unit = 1;
    while (unit + 1 < Units.size() && magnitude >= powerOfTen(3 * static_cast<int>(unit + 1)))
        ++unit;
    std::uint64_t amount = scaledAmount(magnitude, unit);
    // 999,999 bytes is 999.999 KB, which shows as "1 MB" rather than "1,000 KB".
    if (unit + 1 < Units.size() && amount >= 1000 * powerOfTen(Units[unit].decimals)) {
        ++unit;
        amount = scaledAmount(magnitude, unit);
    }

    const std::uint64_t scale = powerOfTen(Units[unit].decimals);
    QString text = sign + withGroupSeparators(amount / scale);
    if (scale > 1) {
        QString fraction = QString::number(amount % scale)
                               .rightJustified(Units[unit].decimals, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        if (!fraction.isEmpty())
            text += QLatin1Char('.') + fraction;
    }
    return text + QLatin1Char(' ') + QLatin1String(Units[unit].name);
}
