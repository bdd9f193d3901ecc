#include "ui/common/CountText.h"

QString countText(std::int64_t count, const QString &singular, const QString &plural)
{
    return QString::number(count) + QLatin1Char(' ') + countNoun(count, singular, plural);
}

QString countNoun(std::int64_t count, const QString &singular, const QString &plural)
{
    return count == 1 ? singular : plural;
}
