#include "app/AppAppearance.h"

#include "ui/common/Drawing.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>

namespace {

constexpr int MessageWidth = 380;

} // namespace

namespace AppAppearance {

QPalette palette()
{
    const QColor text = Qt::white;
    // Dialogs, menus and the menu bar sit a step above the canvas the screens paint themselves.
    const QColor window = Palette::cardBackground();
    const QColor base = Palette::barBackground();
    const QColor raised = Palette::cardBackground();
    const QColor muted = Palette::textSecondary();
    const QColor disabledText = Palette::textTertiary();

    QPalette colors;
    colors.setColor(QPalette::Window, window);
    colors.setColor(QPalette::WindowText, text);
    colors.setColor(QPalette::Base, base);
    colors.setColor(QPalette::AlternateBase, raised);
    colors.setColor(QPalette::ToolTipBase, raised);
    colors.setColor(QPalette::ToolTipText, text);
    colors.setColor(QPalette::PlaceholderText, muted);
    colors.setColor(QPalette::Text, text);
    colors.setColor(QPalette::Button, raised);
    colors.setColor(QPalette::ButtonText, text);
    colors.setColor(QPalette::BrightText, Palette::accentRed());
    colors.setColor(QPalette::Highlight, Palette::accentBlue());
    colors.setColor(QPalette::HighlightedText, text);
    colors.setColor(QPalette::Link, Palette::accentLightBlue());
    colors.setColor(QPalette::LinkVisited, Palette::accentLightBlue());
    colors.setColor(QPalette::Light, Palette::cardBackgroundHover());
    colors.setColor(QPalette::Midlight, raised);
    colors.setColor(QPalette::Mid, base);
    colors.setColor(QPalette::Dark, base.darker(130));
    colors.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        colors.setColor(QPalette::Disabled, role, disabledText);
    colors.setColor(QPalette::Disabled, QPalette::Highlight, raised);
    return colors;
}

QFont font()
{
    return textFont(TextStyle::Body);
}

void styleMessageBox(QMessageBox &box)
{
    // The message box's own labels, found by the names Qt gives them.
    if (auto *headline = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        headline->setFont(textFont(TextStyle::CardTotal));
    if (auto *message = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        message->setFont(textFont(TextStyle::Body));
        message->setMinimumWidth(MessageWidth);
        message->setWordWrap(true);
    }
}

void apply(QApplication &app)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(palette());
    app.setFont(font());
}

} // namespace AppAppearance
