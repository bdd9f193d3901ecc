#include "ui/common/ScreenSlot.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A screen with a child that follows the source, as a screen's parts follow the view model.
struct Screen
{
    QWidget *widget = new QWidget;
    QLabel *part = new QLabel(widget);
    QPushButton *button = new QPushButton(widget);
    int heard = 0;

    explicit Screen(QObject &source)
    {
        QObject::connect(&source, &QObject::objectNameChanged, widget, [this] { ++heard; });
        QObject::connect(&source, &QObject::objectNameChanged, part, [this] { ++heard; });
    }
};

void deleteRetired()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ScreenSlotRule, RetiredScreenIsCutOffAtOnceAndDeletedAfterTheClickThatReplacedIt)
{
    QObject source;
    QWidget host;
    ScreenSlot slot(&host, { &source });
    Screen first(source);
    slot.replace(first.widget);
    host.show();
    ASSERT_EQ(slot.current(), first.widget);
    source.setObjectName(QStringLiteral("a"));
    EXPECT_EQ(first.heard, 2);

    // The old screen's own button replaces it, then still reads its own button.
    Screen second(source);
    QPointer<QWidget> old = first.widget;
    bool readAfterReplacing = false;
    QObject::connect(first.button, &QPushButton::clicked, first.button, [&] {
        slot.replace(second.widget);
        readAfterReplacing = first.button->isVisibleTo(first.widget);
    });
    first.button->click();
    EXPECT_TRUE(readAfterReplacing);
    ASSERT_FALSE(old.isNull());
    EXPECT_TRUE(old->isHidden());
    EXPECT_EQ(host.layout()->indexOf(old), -1);
    EXPECT_EQ(slot.current(), second.widget);
    EXPECT_TRUE(second.widget->isVisible());

    source.setObjectName(QStringLiteral("b"));
    EXPECT_EQ(first.heard, 2); // neither the screen nor its part hears the source any more
    EXPECT_EQ(second.heard, 2);

    deleteRetired();
    EXPECT_TRUE(old.isNull());
}

TEST(ScreenSlotRule, DeleteAllTakesTheWaitingScreensToo)
{
    QObject source;
    QWidget host;
    ScreenSlot slot(&host, { &source });
    Screen first(source);
    Screen second(source);
    slot.replace(first.widget);
    slot.replace(second.widget);
    QPointer<QWidget> retired = first.widget;
    QPointer<QWidget> current = second.widget;
    slot.deleteAll();
    EXPECT_TRUE(retired.isNull());
    EXPECT_TRUE(current.isNull());
    EXPECT_EQ(slot.current(), nullptr);
    deleteRetired(); // the pending deletion of a deleted screen is dropped with it
}

} // namespace
