#pragma once

#include "app/MainAlerts.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <optional>

class DiskAccessManager;
class QAbstractButton;
class QMessageBox;
class QWidget;
class ScannerViewModel;

// Shows the main layout's alerts while their flags in the view model are raised: one at a time,
// the first raised in display order, as a window-modal message box over `host`, its texts built
// from the selection at that moment. Whatever closes the box (a button, Escape, the close
// button), the flag is cleared first and then the chosen button's action runs; the next raised
// alert follows once the box has gone. A flag lowered from elsewhere closes its box without an
// action. GUI thread; lives as long as the main layout, so no alert shows without it.
class AlertPresenter : public QObject
{
    Q_OBJECT

public:
    // All three are not owned and outlive the presenter.
    AlertPresenter(ScannerViewModel *viewModel, DiskAccessManager *diskAccess, QWidget *host);
    ~AlertPresenter() override;

    // The message box of `content` as the window shows it: plain text, the buttons in order with
    // their roles, Cancel as the default and Escape button. `actions` receives each button's
    // action when given.
    static QMessageBox *buildBox(const AlertContent &content, QWidget *parent,
        QHash<QAbstractButton *, AlertAction> *actions = nullptr);

    std::optional<MainAlert> shownAlert() const { return m_shown; }
    QMessageBox *box() const;
    // The shown box's button titled `title`, if any.
    QAbstractButton *button(const QString &title) const;

signals:
    void alertShown(MainAlert alert);

private:
    bool isRaised(MainAlert alert) const;
    void lower(MainAlert alert);
    CleanSelection selection(MainAlert alert) const;
    void scheduleNext();
    void showNext();
    void finish(AlertAction action);
    void runClean(MainAlert alert);

    ScannerViewModel *m_viewModel; // not owned
    DiskAccessManager *m_diskAccess; // not owned
    QWidget *m_host; // not owned
    std::optional<MainAlert> m_shown;
    QPointer<QMessageBox> m_box; // a child of the host window while shown
    bool m_isNextScheduled = false;
};
