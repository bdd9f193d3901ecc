#include "ui/caches/ScanningView.h"

#include "platform/ByteCountFormatter.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal TitlePadding = 4;
constexpr qreal SizePadding = 8;
constexpr qreal PendingPadding = 28;
constexpr qreal PendingMaxWidth = 350;
constexpr qreal ChipIcon = 28;
constexpr qreal ChipInnerSpacing = 6;
constexpr qreal ChipSpacing = 24;
// When the chips do not fit side by side they close up to this, then the last ones give way to
// a "+N" chip: the row never wraps or scrolls.
constexpr qreal TightChipSpacing = 10;
constexpr qreal ChipRowPadding = 24;
constexpr qreal SideMargin = 24;

qreal chipHeight()
{
    return ChipIcon + ChipInnerSpacing + QFontMetricsF(textFont(TextStyle::Chip)).height();
}

qreal chipWidth(const QString &text)
{
    return std::max(ChipIcon, QFontMetricsF(textFont(TextStyle::Chip)).horizontalAdvance(text));
}

} // namespace

ScanningView::ScanningView(const QStringList &completedCategories, std::int64_t scannedSize,
    const QString &currentTarget, std::function<void()> onStop, const QList<QColor> &colors,
    QWidget *parent)
    : ScanningFrame({ .title = tr("Scanning Junk"),
                        .titleStyle = TextStyle::ScanTitle,
                        .colors = colors,
                        .ringSymbol = QStringLiteral("externaldrive.fill.badge.minus"),
                        .ringProgress = -1,
                        .percentage = ProgressRing::Percentage::Hidden,
                        .entrance = Entrance::FadeIn },
        std::move(onStop), parent)
    , m_names(completedCategories)
    , m_scannedSize(scannedSize)
    , m_currentTarget(currentTarget)
    , m_sizeOpacity(scannedSize > 0 ? 1 : 0)
{
    setObjectName(QStringLiteral("scanningView"));
    for (const QString &name : m_names)
        m_chipAppear.insert(name, 1.0);
}

QString ScanningView::sizeText() const
{
    return formatByteCount(m_scannedSize);
}

QString ScanningView::pendingText() const
{
    return m_currentTarget.isEmpty() ? tr("Scanning remaining categories…") : m_currentTarget;
}

QString ScanningView::shownPendingText() const
{
    return elideMiddle(pendingText(), textFont(TextStyle::Detail), layoutFor(size()).pendingWidth);
}

void ScanningView::setScannedSize(std::int64_t bytes)
{
    if (bytes == m_scannedSize)
        return;
    const bool wasShown = m_scannedSize > 0;
    m_previousSizeText = sizeText();
    m_scannedSize = bytes;
    animate(QStringLiteral("sizeText"), Motion::spring(0.5, 0.825), 0, 1, [this](double value) {
        m_sizeChange = value;
        update();
    });
    if (wasShown != (bytes > 0)) {
        animate(QStringLiteral("size"), Motion::easeInOut(0.2), m_sizeOpacity,
            bytes > 0 ? 1.0 : 0.0, [this](double value) {
                m_sizeOpacity = value;
                update();
            });
    }
    update();
}

void ScanningView::setCurrentTarget(const QString &target)
{
    if (target == m_currentTarget)
        return;
    m_previousPending = pendingText();
    m_currentTarget = target;
    animate(QStringLiteral("pending"), Motion::easeInOut(0.2), 0, 1, [this](double value) {
        m_pendingChange = value;
        update();
    });
}

qreal ScanningView::displayedChipOffset(const QString &name, qreal target) const
{
    const auto from = m_slideFrom.constFind(name);
    if (from == m_slideFrom.constEnd())
        return target;
    return *from + (target - *from) * m_slide;
}

void ScanningView::setCompletedCategories(const QStringList &names)
{
    if (names == m_names)
        return;
    // Remember where every chip stands now, so the ones that stay slide from there.
    const Geometry before = layoutFor(size());
    const qreal centreX = width() / 2.0;
    QHash<QString, qreal> from;
    for (const Chip &chip : before.chips) {
        if (!chip.name.isEmpty())
            from.insert(
                chip.name, displayedChipOffset(chip.name, chip.bounds.center().x() - centreX));
    }
    const bool countChanged = names.size() != m_names.size();
    const bool rowChanged = names.isEmpty() != m_names.isEmpty();
    m_names = names;
    m_slideFrom = from;
    for (auto it = m_chipAppear.begin(); it != m_chipAppear.end();) {
        if (!m_names.contains(it.key()))
            it = m_chipAppear.erase(it);
        else
            ++it;
    }
    const Motion::Timing spring = Motion::spring(0.4, 0.825);
    for (const QString &name : m_names) {
        if (m_chipAppear.contains(name))
            continue;
        m_chipAppear.insert(name, 0.0);
        animate(QStringLiteral("chip:") + name, spring, 0, 1, [this, name](double value) {
            if (m_chipAppear.contains(name))
                m_chipAppear[name] = value;
            update();
        });
    }
    // The chip row's coming or going moves the ring and the button.
    if (rowChanged)
        relayout();
    if (countChanged) {
        m_slide = 0;
        animate(QStringLiteral("slide"), spring, 0, 1, [this](double value) {
            m_slide = value;
            update();
        });
    } else {
        m_slide = 1;
    }
    update();
}

qreal ScanningView::linesHeight() const
{
    const qreal chips = m_names.isEmpty() ? 0 : chipHeight() + ChipRowPadding;
    return TitlePadding + QFontMetricsF(textFont(TextStyle::ScanAmount)).height() + SizePadding
        + QFontMetricsF(textFont(TextStyle::Detail)).height() + PendingPadding + chips;
}

ScanningView::Geometry ScanningView::layoutFor(const QSize &size) const
{
    const Frame frame = frameFor(size);
    const qreal width = size.width();
    const QFontMetricsF sizeMetrics(textFont(TextStyle::ScanAmount));
    const QFontMetricsF pending(textFont(TextStyle::Detail));
    const qreal centreX = frame.ringCentre.x();
    Geometry geometry { frame, {}, 0, 0, {} };
    qreal y = frame.linesTop + TitlePadding;
    const qreal sizeWidth
        = textWidth(sizeText(), textFont(TextStyle::ScanAmount), Digits::Monospaced);
    geometry.sizeLine = QRectF(centreX - sizeWidth / 2, y, sizeWidth, sizeMetrics.height());
    y += sizeMetrics.height() + SizePadding;
    geometry.pendingWidth = std::max(0.0, std::min(PendingMaxWidth, width - 2 * SideMargin));
    geometry.pendingBaseline = y + pending.ascent();
    y += pending.height() + PendingPadding;

    if (m_names.isEmpty())
        return geometry;
    const qreal room = std::max(0.0, width - 2 * SideMargin);
    // The first `shown` names, and a "+N" chip for the rest when some are left out.
    auto makeRow = [this](qsizetype shown) {
        QList<Chip> row;
        for (qsizetype i = 0; i < shown; ++i)
            row.append({ m_names[i], m_names[i], {} });
        if (shown < m_names.size())
            row.append({ QString(), QStringLiteral("+%1").arg(m_names.size() - shown), {} });
        return row;
    };
    auto rowWidth = [](const QList<Chip> &row, qreal spacing) {
        qreal sum = 0;
        for (const Chip &chip : row)
            sum += chipWidth(chip.text);
        return sum + spacing * static_cast<qreal>(std::max<qsizetype>(0, row.size() - 1));
    };
    QList<Chip> chips = makeRow(m_names.size());
    qreal spacing = ChipSpacing;
    if (rowWidth(chips, spacing) > room) {
        const qreal gaps = static_cast<qreal>(std::max<qsizetype>(1, chips.size() - 1));
        spacing = std::max(TightChipSpacing, (room - rowWidth(chips, 0)) / gaps);
        // Still too wide: the smallest categories (last in the list) give way to "+N".
        for (qsizetype shown = m_names.size() - 1; shown >= 1 && rowWidth(chips, spacing) > room;
             --shown)
            chips = makeRow(shown);
    }
    qreal x = centreX - rowWidth(chips, spacing) / 2;
    for (Chip &chip : chips) {
        const qreal w = chipWidth(chip.text);
        chip.bounds = QRectF(x, y, w, chipHeight());
        x += w + spacing;
    }
    geometry.chips = chips;
    return geometry;
}

void ScanningView::resizeEvent(QResizeEvent *event)
{
    // A new size is no move: chips stand at their places at once.
    m_slideFrom.clear();
    m_slide = 1;
    ScanningFrame::resizeEvent(event);
}

void ScanningView::paintLines(QPainter &painter)
{
    const Geometry geometry = layoutFor(size());
    const QPointF centre = geometry.ringCentre;
    const qreal opacity = contentOpacity();
    if (m_sizeOpacity > 0) {
        const QFont font = textFont(TextStyle::ScanAmount);
        const qreal ascent = QFontMetricsF(font).ascent();
        auto paintSize = [&](const QString &text, qreal change) {
            if (change <= 0)
                return;
            const qreal w = textWidth(text, font, Digits::Monospaced);
            const QRectF line(
                centre.x() - w / 2, geometry.sizeLine.top(), w, geometry.sizeLine.height());
            painter.save();
            painter.setOpacity(opacity * m_sizeOpacity * change);
            painter.setPen(Qt::NoPen);
            painter.setBrush(horizontalGradient(line, colors()));
            painter.drawPath(textPath(text, font, Digits::Monospaced)
                                 .translated(line.left(), line.top() + ascent));
            painter.restore();
        };
        const qreal change = std::clamp(m_sizeChange, 0.0, 1.0);
        if (change < 1)
            paintSize(m_previousSizeText, 1 - change);
        paintSize(sizeText(), change);
    }

    const qreal pendingChange = std::clamp(m_pendingChange, 0.0, 1.0);
    if (pendingChange < 1) {
        painter.save();
        painter.setOpacity(opacity * (1 - pendingChange));
        paintCentredLine(painter,
            elideMiddle(m_previousPending, textFont(TextStyle::Detail), geometry.pendingWidth),
            textFont(TextStyle::Detail), Palette::textTertiary(), centre.x(),
            geometry.pendingBaseline);
        painter.restore();
    }
    painter.save();
    painter.setOpacity(opacity * pendingChange);
    paintCentredLine(painter,
        elideMiddle(pendingText(), textFont(TextStyle::Detail), geometry.pendingWidth),
        textFont(TextStyle::Detail), Palette::textTertiary(), centre.x(), geometry.pendingBaseline);
    painter.restore();

    const QFont chipText = textFont(TextStyle::Chip);
    const QFontMetricsF chipMetrics(chipText);
    for (const Chip &chip : geometry.chips) {
        const qreal appear
            = chip.name.isEmpty() ? 1.0 : std::clamp(m_chipAppear.value(chip.name, 1.0), 0.0, 1.5);
        const qreal offset = chip.name.isEmpty()
            ? chip.bounds.center().x() - centre.x()
            : displayedChipOffset(chip.name, chip.bounds.center().x() - centre.x());
        const QPointF chipCentre(centre.x() + offset, chip.bounds.center().y());
        painter.save();
        painter.setOpacity(opacity * std::min(appear, 1.0));
        painter.translate(chipCentre);
        const qreal scale = 0.8 + 0.2 * appear;
        painter.scale(scale, scale);
        const QRectF icon(-ChipIcon / 2, -chip.bounds.height() / 2, ChipIcon, ChipIcon);
        if (chip.name.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(whiteAt(0.06));
            painter.drawRoundedRect(icon, ChipIcon / 4, ChipIcon / 4);
        } else {
            paintCategoryThemedIcon(painter, icon, chip.name);
        }
        painter.setFont(chipText);
        painter.setPen(Palette::textSecondary());
        const qreal textWidthNow = chipMetrics.horizontalAdvance(chip.text);
        painter.drawText(
            QPointF(-textWidthNow / 2, icon.bottom() + ChipInnerSpacing + chipMetrics.ascent()),
            chip.text);
        painter.restore();
    }
}
