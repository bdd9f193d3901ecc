#pragma once

#include "app/AppServices.h"
#include "app/QuillbayApp.h"
#include "app/SoftwareUpdate.h"
#include "platform/FolderPicker.h"
#include "platform/Notifier.h"
#include "platform/UsageAnalytics.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A usage-analytics sink that keeps what it is told; `onStart` lets a test look around at the
// moment the client is started.
class RecordingAnalytics : public UsageAnalytics
{
public:
    std::function<void()> onStart;
    int starts = 0;
    std::vector<std::pair<QString, QVariantMap>> events;

    void start() override
    {
        ++starts;
        if (onStart)
            onStart();
    }
    void logEvent(const QString &name, const QVariantMap &params) override
    {
        events.emplace_back(name, params);
    }
};

// Answers each folder dialog with the next scripted choice; no script left means "cancelled".
class ScriptedPicker : public FolderPicker
{
public:
    std::deque<std::optional<std::vector<std::string>>> answers;
    std::vector<FolderPickerRequest> requests;

    std::optional<std::vector<std::string>> chooseFolders(
        const FolderPickerRequest &request) override
    {
        requests.push_back(request);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class SilentNotifier : public Notifier
{
public:
    void post(const QString &, const QString &, const QString &) override { }
};

// Records what an update check would show.
class RecordingPrompter : public UpdatePrompter
{
public:
    std::vector<AppcastRelease> available;
    int upToDate = 0;
    std::vector<UpdateCheckFailure> failures;

    void showUpdateAvailable(const AppcastRelease &release) override
    {
        available.push_back(release);
    }
    void showUpToDate() override { ++upToDate; }
    void showCheckFailed(const UpdateCheckFailure &failure) override
    {
        failures.push_back(failure);
    }
};

// An update controller that never reaches the network: its feed address is plain HTTP, which the
// check refuses before sending anything.
inline UpdateController *offlineUpdateController(QObject *parent)
{
    UpdateCheckSettings settings;
    settings.feedUrl = QStringLiteral("http://127.0.0.1:9/appcast.xml");
    settings.version = QStringLiteral("1.0");
    settings.build = QStringLiteral("1");
    auto *network = new QNetworkAccessManager;
    auto *controller = new UpdateController(settings, network, parent);
    network->setParent(controller); // lives until the controller's own destructor has run
    return controller;
}

// The program on temporary files, with a scripted folder dialog, a recording analytics sink, a
// silent notifier and an offline update check. Nothing reaches the user's own settings.
struct AppFixture
{
    QTemporaryDir dir;
    ScriptedPicker *picker; // owned by services
    RecordingAnalytics *analytics; // owned by services
    std::unique_ptr<AppServices> services;
    RecordingPrompter prompter;
    std::unique_ptr<QuillbayApp> app;

    AppFixture() { reset(); }

    AppFiles files() const
    {
        return AppFiles { dir.filePath(QStringLiteral("settings.json")),
            dir.filePath(QStringLiteral("hash-cache.json")),
            dir.filePath(QStringLiteral("usage-events.jsonl")) };
    }

    // A new process on the same files.
    void reset()
    {
        app.reset();
        services.reset();
        auto ownPicker = std::make_unique<ScriptedPicker>();
        auto ownAnalytics = std::make_unique<RecordingAnalytics>();
        picker = ownPicker.get();
        analytics = ownAnalytics.get();
        services = std::make_unique<AppServices>(files(), std::move(ownPicker),
            std::move(ownAnalytics), std::make_unique<SilentNotifier>());
        app = std::make_unique<QuillbayApp>(*services, &prompter, offlineUpdateController);
    }
};
