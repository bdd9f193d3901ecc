#include "app/AppAppearance.h"

#include "ui/common/Drawing.h"
#include "ui/common/Palette.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace AppAppearance {

void apply(QApplication &app)
{
    QApplication::setStyle(QStringLiteral("Fusion"));

    const QColor text = Qt::white;
    const QColor window = Palette::appBackground();
    const QColor base = Palette::barBackground();
    const QColor raised = Palette::cardBackground();
    const QColor muted = Palette::textSecondary();
    const QColor disabledText = Palette::textTertiary();

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, raised);
    palette.setColor(QPalette::ToolTipBase, raised);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, raised);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Palette::accentRed());
    palette.setColor(QPalette::Highlight, Palette::accentBlue());
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::Link, Palette::accentLightBlue());
    palette.setColor(QPalette::LinkVisited, Palette::accentLightBlue());
    palette.setColor(QPalette::Light, Palette::cardBackgroundHover());
    palette.setColor(QPalette::Midlight, raised);
    palette.setColor(QPalette::Mid, base);
    palette.setColor(QPalette::Dark, base.darker(130));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, raised);
    QApplication::setPalette(palette);

    app.setFont(uiFont(13));
}

} // namespace AppAppearance
