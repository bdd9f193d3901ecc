#pragma once

#include <QList>
#include <QObject>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class CancellationToken;
struct DiskSpaceInfo;

// Which observed values notify on every write, equal or not: lists of records (the records are
// shared and change in place, so an equal list says nothing about what the screens show), stop
// tokens, references to QObjects, and the disk analysis's result. Everything else notifies only
// when the written value differs from the stored one.
template <typename T> struct AlwaysNotifies : std::false_type
{
};
template <typename Record> struct AlwaysNotifies<QList<std::shared_ptr<Record>>> : std::true_type
{
};
template <> struct AlwaysNotifies<std::shared_ptr<CancellationToken>> : std::true_type
{
};
template <typename Object>
requires std::is_base_of_v<QObject, Object>
struct AlwaysNotifies<Object *> : std::true_type
{
};
template <> struct AlwaysNotifies<std::optional<DiskSpaceInfo>> : std::true_type
{
};

// One observed property of a QObject: its value and the change signal it owes its observers.
// The observation rule lives here and nowhere else: set() stores an equal value silently (unless
// the type always notifies, above) and otherwise stores and signals; change() edits the value in
// place and always signals. GUI thread, like the owner; the signal is emitted synchronously.
template <typename Owner, typename T> class Observed
{
public:
    using Signal = void (Owner::*)();

    Observed(Owner *owner, Signal changed, T initial = T())
        : m_owner(owner)
        , m_changed(changed)
        , m_value(std::move(initial))
    {
    }
    Observed(const Observed &) = delete;
    Observed &operator=(const Observed &) = delete;

    const T &get() const { return m_value; }
    operator const T &() const { return m_value; }

    void set(T value)
    {
        if constexpr (!AlwaysNotifies<T>::value) {
            if (m_value == value)
                return;
        }
        m_value = std::move(value);
        notify();
    }

    // Appending, sorting, removing: an edit made in place always counts as a change.
    template <typename Edit> void change(Edit &&edit)
    {
        std::forward<Edit>(edit)(m_value);
        notify();
    }

private:
    void notify() { (m_owner->*m_changed)(); }

    Owner *m_owner; // not owned; the property is a member of it
    Signal m_changed;
    T m_value;
};
