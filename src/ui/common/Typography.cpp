#include "ui/common/Typography.h"

#include "ui/common/Drawing.h"

#include <QFontDatabase>

namespace {

struct Style
{
    qreal pixelSize;
    QFont::Weight weight;
};

Style styleOf(TextStyle style)
{
    switch (style) {
    case TextStyle::Amount:
        return { 34, QFont::Bold };
    case TextStyle::ScreenTitle:
        return { 28, QFont::Bold };
    case TextStyle::ScanTitle:
        return { 26, QFont::Bold };
    case TextStyle::ProgressTitle:
        return { 24, QFont::Bold };
    case TextStyle::ResultsTitle:
        return { 22, QFont::Bold };
    case TextStyle::ScanAmount:
        return { 20, QFont::Bold };
    case TextStyle::EmptyTitle:
        return { 18, QFont::DemiBold };
    case TextStyle::Recovered:
        return { 17, QFont::Normal };
    case TextStyle::Subtitle:
        return { 15, QFont::Normal };
    case TextStyle::CardTotal:
        return { 15, QFont::Bold };
    case TextStyle::CardName:
        return { 14, QFont::DemiBold };
    case TextStyle::Emphasis:
        return { 14, QFont::Bold };
    case TextStyle::Status:
        return { 14, QFont::Medium };
    case TextStyle::Message:
        return { 14, QFont::Normal };
    case TextStyle::Percent:
        return { 13, QFont::Bold };
    case TextStyle::RowTitle:
        return { 13, QFont::DemiBold };
    case TextStyle::Pill:
        return { 13, QFont::Medium };
    case TextStyle::Body:
        return { 13, QFont::Normal };
    case TextStyle::RankedSize:
        return { 12, QFont::Bold };
    case TextStyle::RowSize:
        return { 12, QFont::DemiBold };
    case TextStyle::Control:
        return { 12, QFont::Medium };
    case TextStyle::Detail:
        return { 12, QFont::Normal };
    case TextStyle::Rank:
        return { 11, QFont::Bold };
    case TextStyle::Badge:
        return { 11, QFont::DemiBold };
    case TextStyle::Legend:
        return { 11, QFont::Medium };
    case TextStyle::Caption:
        return { 11, QFont::Normal };
    case TextStyle::Chip:
        return { 10, QFont::Medium };
    case TextStyle::SmallCaption:
        return { 10, QFont::Normal };
    case TextStyle::SmallBadge:
        return { 9, QFont::Bold };
    case TextStyle::ChartValue:
        return { 9, QFont::Medium };
    case TextStyle::ChartLabel:
        return { 9, QFont::Normal };
    }
    return { 13, QFont::Normal };
}

} // namespace

QFont textFont(TextStyle style)
{
    const Style s = styleOf(style);
    return uiFont(s.pixelSize, s.weight);
}

QFont monospacedFont(qreal pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}
