#include "app/SoftwareUpdate.h"

#include "app/AppAppearance.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

namespace UpdateMessages {

UpdateMessage updateAvailable(const AppcastRelease &release, const QString &runningVersion)
{
    return UpdateMessage { QStringLiteral("Software Update"),
        QStringLiteral("A new version of Quillbay is available!"),
        QStringLiteral("Quillbay ") + release.version
            + QStringLiteral(" is now available (you have ") + runningVersion
            + QStringLiteral("). Open its release page to download it.") };
}

UpdateMessage upToDate(const QString &runningVersion)
{
    return UpdateMessage { QStringLiteral("Software Update"),
        QStringLiteral("You\u2019re up to date!"),
        QStringLiteral("Quillbay ") + runningVersion
            + QStringLiteral(" is currently the newest version available.") };
}

UpdateMessage checkFailed(const UpdateCheckFailure &failure)
{
    return UpdateMessage { QStringLiteral("Software Update"),
        QStringLiteral("The update check failed."), failure.message };
}

} // namespace UpdateMessages

MessageBoxUpdatePrompter::MessageBoxUpdatePrompter(QString runningVersion, UrlOpener opener)
    : m_runningVersion(std::move(runningVersion))
    , m_opener(opener ? std::move(opener)
                      : UrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
{
}

MessageBoxUpdatePrompter::~MessageBoxUpdatePrompter()
{
    delete m_box.data();
}

QMessageBox *MessageBoxUpdatePrompter::currentBox() const
{
    return m_box.data();
}

QMessageBox *MessageBoxUpdatePrompter::replaceBox(const UpdateMessage &message)
{
    delete m_box.data();
    auto *box = new QMessageBox(QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("updateMessageBox"));
    box->setIcon(QMessageBox::Information);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(message.title);
    box->setText(message.text);
    box->setInformativeText(message.informativeText);
    AppAppearance::styleMessageBox(*box);
    m_box = box;
    return box;
}

void MessageBoxUpdatePrompter::showUpdateAvailable(const AppcastRelease &release)
{
    QMessageBox *box = replaceBox(UpdateMessages::updateAvailable(release, m_runningVersion));
    QPushButton *view
        = box->addButton(QStringLiteral("View Release Page"), QMessageBox::AcceptRole);
    view->setObjectName(QStringLiteral("viewReleasePageButton"));
    box->addButton(QStringLiteral("Remind Me Later"), QMessageBox::RejectRole);
    box->setDefaultButton(view);
    // The release page is HTTPS by the feed reader's rule; it is opened, never fetched here.
    const QUrl page = release.releasePage;
    QObject::connect(view, &QPushButton::clicked, box, [opener = m_opener, page] {
        if (isHttpsUrl(page))
            opener(page);
    });
    box->open();
}

void MessageBoxUpdatePrompter::showUpToDate()
{
    QMessageBox *box = replaceBox(UpdateMessages::upToDate(m_runningVersion));
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

void MessageBoxUpdatePrompter::showCheckFailed(const UpdateCheckFailure &failure)
{
    QMessageBox *box = replaceBox(UpdateMessages::checkFailed(failure));
    box->setIcon(QMessageBox::Warning);
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

SoftwareUpdate::SoftwareUpdate(UpdatePrompter *prompter, ControllerFactory factory, QObject *parent)
    : QObject(parent)
    , m_prompter(prompter)
    , m_factory(factory ? std::move(factory) : ControllerFactory([](QObject *owner) {
        return new UpdateController(owner);
    }))
{
}

UpdateController *SoftwareUpdate::sharedUpdaterController()
{
    if (m_controller)
        return m_controller;
    m_controller = m_factory(this);
    connect(m_controller, &UpdateController::updateAvailable, this,
        [this](const AppcastRelease &release) { m_prompter->showUpdateAvailable(release); });
    connect(
        m_controller, &UpdateController::upToDate, this, [this] { m_prompter->showUpToDate(); });
    connect(m_controller, &UpdateController::checkFailed, this,
        [this](const UpdateCheckFailure &failure) { m_prompter->showCheckFailed(failure); });
    return m_controller;
}

void SoftwareUpdate::launchUpdateCheck()
{
    sharedUpdaterController()->checkInBackground();
}

void SoftwareUpdate::checkForUpdates()
{
    sharedUpdaterController()->checkForUpdates();
}
