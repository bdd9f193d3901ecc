#include "ui/common/RelativeDate.h"

#include <cstdlib>

namespace {

// Whole calendar months from `earlier` to `later` (later >= earlier).
qint64 wholeMonths(const QDateTime &earlier, const QDateTime &later)
{
    const QDate from = earlier.date();
    const QDate to = later.date();
    qint64 months = (to.year() - from.year()) * 12LL + (to.month() - from.month());
    if (months > 0 && earlier.addMonths(static_cast<int>(months)) > later)
        --months;
    return months;
}

QString withUnit(qint64 count, const char *one, const char *many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

} // namespace

QString formatRelativeDate(const QDateTime &date, const QDateTime &now)
{
    if (!date.isValid() || !now.isValid())
        return QString();
    const qint64 seconds = date.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 magnitude = std::llabs(seconds);
    const QDateTime earlier = past ? date : now;
    const QDateTime later = past ? now : date;

    QString amount;
    if (magnitude < 60) {
        amount = withUnit(magnitude, "sec.", "sec.");
    } else if (magnitude < 3600) {
        amount = withUnit(magnitude / 60, "min.", "min.");
    } else if (magnitude < 86400) {
        amount = withUnit(magnitude / 3600, "hr.", "hr.");
    } else if (const qint64 months = wholeMonths(earlier, later); months >= 12) {
        amount = withUnit(months / 12, "yr.", "yr.");
    } else if (months >= 1) {
        amount = withUnit(months, "mo.", "mo.");
    } else if (magnitude >= 7 * 86400) {
        amount = withUnit(magnitude / (7 * 86400), "wk.", "wk.");
    } else {
        amount = withUnit(magnitude / 86400, "day", "days");
    }
    return past ? amount + QLatin1String(" ago") : QLatin1String("in ") + amount;
}
