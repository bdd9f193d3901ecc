#pragma once

#include "viewmodel/ViewModelFakes.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/Motion.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// One cache item of a scripted scan: name, size and, for container data, a "docker:" path.
struct ItemSpec
{
    std::string name;
    std::int64_t size;
    std::string path = {}; // relative to the home folder unless it starts with "docker:"
    QString description = {};
};

// A view model on fakes whose cache scans follow what the test scripts, with a granted home
// folder so every start is accepted. Motion is off so screens land on their end states.
class CachesHarness
{
public:
    CachesHarness()
    {
        Motion::setEnabled(false);
        harness.grant("home");
        home = harness.tree.path("home");
    }

    ScannerViewModel &vm() { return harness.viewModel(); }

    CacheCategoryData category(const std::string &name, const std::vector<ItemSpec> &items) const
    {
        CacheCategoryData data { name, "folder", {} };
        for (const ItemSpec &item : items) {
            const bool docker = item.path.starts_with("docker:");
            const std::string path
                = docker ? item.path : home + "/" + (item.path.empty() ? item.name : item.path);
            data.items.push_back({ item.name, path, item.size, docker, item.description });
        }
        return data;
    }

    // Runs one whole scan that finds `result`, through to the results state, sending `events`
    // on the way.
    void scanTo(std::vector<CacheCategoryData> result,
        std::vector<ScannerService::ScanProgress> events = {})
    {
        harness.scans->caches
            = [result, events](const ScanScope &, const ScannerService::ProgressCallback &progress,
                  const CancellationToken &) {
                  for (const ScannerService::ScanProgress &event : events)
                      progress(event);
                  return result;
              };
        vm().startCacheScan();
        harness.executor.runAll();
        deliverPosted();
    }

    ViewModelHarness harness;
    std::string home;
};

// Clicks a capsule button in the middle of its capsule, where it takes clicks.
inline void clickCapsule(CapsuleButton *button)
{
    ASSERT_NE(button, nullptr);
    const QRect capsule = button->rect().marginsRemoved(button->visualMargins());
    QTest::mouseClick(button, Qt::LeftButton, {}, capsule.center());
}

// Lets deleted screens go, as the event loop would.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}
