#pragma once

#include "AppFixture.h"

#include "model/DiskAccessManager.h"
#include "model/FolderAccessManager.h"
#include "platform/Bookmark.h"
#include "platform/SettingsStore.h"
#include "ui/common/Motion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// What the access screens are built with, on a settings file of the test's own: the real
// bookmarks, a scripted folder dialog and a recording analytics sink. restart() is a new process
// on the same file. Animations are off, so every change lands at once.
class ScreenTest : public ::testing::Test
{
protected:
    ScreenTest()
    {
        Motion::setEnabled(false);
        restart();
    }
    ~ScreenTest() override { Motion::setEnabled(true); }

    void restart()
    {
        disk.reset();
        folders.reset();
        settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.json")));
        folders = std::make_unique<FolderAccessManager>(settings.get(), &bookmarks, &picker);
        folders->restoreExcludedPaths();
        folders->restoreGrantedFolders();
        disk = std::make_unique<DiskAccessManager>(settings.get(), &bookmarks, &picker);
        disk->ensureAccess();
    }

    // Lets widgets whose deletion was deferred go.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The shown (not departing) children of `parent` of type T.
    template <typename T> static QList<T *> shown(const QWidget *parent)
    {
        QList<T *> result;
        const auto all = parent->findChildren<T *>();
        for (T *widget : all) {
            if (!widget->isHidden())
                result.append(widget);
        }
        return result;
    }

    QTemporaryDir dir;
    Bookmark bookmarks;
    ScriptedPicker picker;
    RecordingAnalytics analytics;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<FolderAccessManager> folders;
    std::unique_ptr<DiskAccessManager> disk;
};
