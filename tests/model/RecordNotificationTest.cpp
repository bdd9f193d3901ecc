#include "model/CleanupCategory.h"
#include "model/CleanupItem.h"
#include "model/DuplicateFileGroup.h"
#include "model/DuplicateFileItem.h"
#include "model/LargeFileItem.h"
#include "model/NodeModulesItem.h"
#include "model/ProjectGarbageItem.h"
#include "model/Record.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>

namespace {

using Date = std::optional<std::int64_t>;

// A fresh record, a value equal to what it holds for the property under test, and a different one.
struct Subject
{
    std::shared_ptr<QObject> record;
    QVariant same;
    QVariant other;
};

struct NotifyCase
{
    const char *name;
    const char *property;
    Subject (*make)();
    int signalsOnEqualWrite; // lists notify on every write
    friend void PrintTo(const NotifyCase &c, std::ostream *out) { *out << c.name; }
};

std::shared_ptr<CleanupItem> cleanupItem(std::int64_t size = 10)
{
    return makeRecord<CleanupItem>("npm cache", "/home/ann/.npm", size, false, QString());
}

std::shared_ptr<NodeModulesItem> nodeModules(Date lastModified)
{
    auto item = makeRecord<NodeModulesItem>(
        "web", "/home/ann/web", "/home/ann/web/node_modules", std::int64_t(10));
    item->setLastModified(lastModified);
    return item;
}

std::shared_ptr<ProjectGarbageItem> projectGarbage(Date lastModified)
{
    auto item = makeRecord<ProjectGarbageItem>(
        "app", "/home/ann/app", "build", "/home/ann/app/build", std::int64_t(10));
    item->setLastModified(lastModified);
    return item;
}

std::shared_ptr<DuplicateFileItem> duplicate(const char *path)
{
    return makeRecord<DuplicateFileItem>(
        "a.bin", path, std::int64_t(5), Date(1), FileIdentity {}, FileFootprint {});
}

template <typename T> QVariant value(T v)
{
    return QVariant::fromValue(v);
}

Subject cleanupItemSize()
{
    return { cleanupItem(10), value<std::int64_t>(10), value<std::int64_t>(20) };
}
Subject cleanupItemSelection()
{
    return { cleanupItem(), value(false), value(true) };
}
Subject cleanupCategoryItems()
{
    CleanupItemList items { cleanupItem(1), cleanupItem(2) };
    return { makeRecord<CleanupCategory>("Node.js", "shippingbox.fill", items), value(items),
        value(CleanupItemList { cleanupItem(3) }) };
}
Subject nodeModulesSize()
{
    return { nodeModules(Date()), value<std::int64_t>(10), value<std::int64_t>(11) };
}
Subject nodeModulesSelection()
{
    return { nodeModules(Date()), value(false), value(true) };
}
Subject nodeModulesDateOverAbsent()
{
    return { nodeModules(Date()), value(Date()), value(Date(1'700'000'000)) };
}
Subject nodeModulesDateOverDate()
{
    return { nodeModules(Date(100)), value(Date(100)), value(Date(101)) };
}
Subject projectGarbageSize()
{
    return { projectGarbage(Date()), value<std::int64_t>(10), value<std::int64_t>(0) };
}
Subject projectGarbageSelection()
{
    return { projectGarbage(Date()), value(false), value(true) };
}
Subject projectGarbageDateCleared()
{
    return { projectGarbage(Date(100)), value(Date(100)), value(Date()) };
}
Subject largeFileSelection()
{
    return { makeRecord<LargeFileItem>("big.iso", "/home/ann/big.iso", std::int64_t(1) << 30,
                 Date(5), FileIdentity {}, FileFootprint { std::int64_t(1) << 30 }),
        value(false), value(true) };
}
Subject duplicateItemSelection()
{
    return { duplicate("/a/a.bin"), value(false), value(true) };
}
Subject duplicateGroupItems()
{
    DuplicateFileItemList items { duplicate("/a/a.bin"), duplicate("/b/a.bin") };
    return { makeRecord<DuplicateFileGroup>(std::string(64, 'a'), std::int64_t(5), items),
        value(items), value(DuplicateFileItemList {}) };
}

class RecordNotification : public ::testing::TestWithParam<NotifyCase>
{
};

// Written through the property system, so the test also holds each property to its declared
// notify signal.
TEST_P(RecordNotification, EqualWriteIsSilentAndChangeNotifiesOnce)
{
    const Subject subject = GetParam().make();
    QObject *record = subject.record.get();
    const int index = record->metaObject()->indexOfProperty(GetParam().property);
    ASSERT_GE(index, 0);
    const QMetaProperty property = record->metaObject()->property(index);
    ASSERT_TRUE(property.hasNotifySignal());
    QSignalSpy spy(record, property.notifySignal());

    ASSERT_TRUE(property.write(record, subject.same));
    EXPECT_EQ(spy.count(), GetParam().signalsOnEqualWrite);
    EXPECT_EQ(property.read(record), subject.same);

    spy.clear();
    ASSERT_TRUE(property.write(record, subject.other));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(property.read(record), subject.other);
}

INSTANTIATE_TEST_SUITE_P(ObservedFields, RecordNotification,
    ::testing::Values(NotifyCase { "CleanupItemSize", "size", cleanupItemSize, 0 },
        NotifyCase { "CleanupItemSelection", "isSelected", cleanupItemSelection, 0 },
        NotifyCase { "CleanupCategoryItems", "items", cleanupCategoryItems, 1 },
        NotifyCase { "NodeModulesSize", "size", nodeModulesSize, 0 },
        NotifyCase { "NodeModulesSelection", "isSelected", nodeModulesSelection, 0 },
        NotifyCase { "NodeModulesDateOverAbsent", "lastModified", nodeModulesDateOverAbsent, 0 },
        NotifyCase { "NodeModulesDateOverDate", "lastModified", nodeModulesDateOverDate, 0 },
        NotifyCase { "ProjectGarbageSize", "size", projectGarbageSize, 0 },
        NotifyCase { "ProjectGarbageSelection", "isSelected", projectGarbageSelection, 0 },
        NotifyCase { "ProjectGarbageDateCleared", "lastModified", projectGarbageDateCleared, 0 },
        NotifyCase { "LargeFileSelection", "isSelected", largeFileSelection, 0 },
        NotifyCase { "DuplicateItemSelection", "isSelected", duplicateItemSelection, 0 },
        NotifyCase { "DuplicateGroupItems", "items", duplicateGroupItems, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
