#pragma once

class QScrollArea;
class QWidget;

// A vertical scroll area without frame or fill around `content`, so the background behind the
// screen (and the contrast of the cards on it) shows through; the content follows its width.
// QScrollArea::setWidget turns the content's own fill back on, so it is turned off after. GUI
// thread only; the area takes `content` and is owned by `parent`.
QScrollArea *transparentScrollArea(QWidget *content, QWidget *parent = nullptr);
