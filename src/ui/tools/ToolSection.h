#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The three tool sections that share the router, the scanning screen and the results frame.
enum class ToolSection { NodeModules, ProjectScanner, LargeFiles };

// Everything that differs between the three sections' screens, as one table, so the routers, the
// scanning screens and the results screens are one structure filled with these values.
struct ToolSectionLook
{
    QList<QColor> colors; // the section gradient, first to second
    // Welcome screen (the large-file subtitle is built from the setting:
    // largeFilesWelcomeSubtitle).
    QString welcomeTitle;
    QString welcomeSubtitle;
    QString welcomeButton;
    QString welcomeSymbol;
    // Scanning screen.
    QString scanningTitle;
    bool showsRingProgress; // a filling ring with its percentage, else the spinning arc
    QString ringSymbol; // empty: none
    QString capsuleSymbol;
    QColor capsuleColor;
    QString foundFormat; // "%1" stands for the found count
    QString foundFormatForOne; // the same for a count of one
    // Results.
    QString headerTitle;
    QString amountLabel;
    QString deleteTitle;
    QString stoppedSymbol;
    QString stoppedMessage;
    QString stoppedButton;
    QString cleanTitle;
    QString cleanMessage; // the large-file one is built from the threshold: largeFilesCleanMessage
};

const ToolSectionLook &toolSectionLook(ToolSection section);

// sRGB(0.65, 0.40, 1.00), the project scanner's own colour.
QColor projectPurple();
