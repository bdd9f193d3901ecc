#include "WindowDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QTest>

namespace WindowDriver {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool waitUntil(const std::function<bool()> &done, int seconds)
{
    const bool ok = QTest::qWaitFor(done, seconds * 1000);
    settle();
    return ok;
}

QList<QWidget *> visibleNamed(QWidget *root, const QString &name)
{
    QList<QWidget *> found;
    for (QWidget *widget : root->findChildren<QWidget *>(name)) {
        if (widget->isVisible())
            found.append(widget);
    }
    return found;
}

QWidget *visibleOne(QWidget *root, const QString &name)
{
    const QList<QWidget *> found = visibleNamed(root, name);
    return found.size() == 1 ? found.front() : nullptr;
}

void click(QWidget *widget)
{
    clickAt(widget, widget->rect().center());
}

void clickAt(QWidget *widget, const QPoint &point)
{
    QTest::mouseMove(widget, point);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
    settle();
}

bool clickNamed(QWidget *root, const QString &name)
{
    QWidget *widget = visibleOne(root, name);
    if (!widget)
        return false;
    click(widget);
    return true;
}

namespace {

QMessageBox *openAlert(QWidget *window)
{
    // The main window's alerts and the screens' own confirmations alike.
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

bool answerAlert(QWidget *window, const QString &title)
{
    QMessageBox *box = openAlert(window);
    if (!box)
        return false;
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == title) {
            click(button);
            return true;
        }
    }
    return false;
}

QString alertText(QWidget *window)
{
    QMessageBox *box = openAlert(window);
    return box ? box->text() + QLatin1Char('\n') + box->informativeText() : QString();
}

bool chooseInComboBox(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    if (index < 0)
        return false;
    click(box); // opens the list
    QAbstractItemView *list = box->view();
    if (!list->isVisible())
        return false;
    const QModelIndex item = list->model()->index(index, box->modelColumn(), box->rootModelIndex());
    list->scrollTo(item);
    clickAt(list->viewport(), list->visualRect(item).center());
    return box->currentIndex() == index;
}

void picture(QMainWindow *window, const QString &folder, const QString &step)
{
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QSize original = window->size();
    for (const QSize size : { QSize(880, 600), QSize(800, 540) }) {
        window->resize(size);
        settle();
        const QString name = step + QLatin1Char('-') + QString::number(size.width())
            + QLatin1Char('x') + QString::number(size.height()) + QStringLiteral(".png");
        QPixmap shot = window->grab();
        // An open alert is a window of its own: draw it over the window where it sits.
        for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
            if (box->isVisible()) {
                QPoint at = window->mapFromGlobal(box->mapToGlobal(QPoint(0, 0)));
                if (!window->rect().contains(QRect(at, box->size())))
                    at = window->rect().center() - box->rect().center();
                QPainter painter(&shot);
                painter.drawPixmap(at, box->grab());
            }
        }
        shot.save(folder + QLatin1Char('/') + name);
    }
    window->resize(original);
    settle();
}

} // namespace WindowDriver
