#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The one hovered disk category the ring chart, the legend, the storage bar and the category cards
// share: each writes it on pointer enter and leave, and each highlights the category it names.
// Writing the value it already holds notifies nobody. The screen hands every view the same
// object; the view model's diskHoveredCategory stands behind it in the program. GUI thread only.
class CategoryHighlight : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QString> value() const = 0;
    virtual void setValue(const std::optional<QString> &value) = 0;

    bool isHighlighted(const QString &name) const
    {
        const std::optional<QString> current = value();
        return current && *current == name;
    }

signals:
    void changed();
};

// A highlight that keeps its own value: for a chart shown on its own (tests, the gallery).
class LocalCategoryHighlight final : public CategoryHighlight
{
    Q_OBJECT
public:
    using CategoryHighlight::CategoryHighlight;

    std::optional<QString> value() const override { return m_value; }
    void setValue(const std::optional<QString> &value) override
    {
        if (m_value == value)
            return;
        m_value = value;
        emit changed();
    }

private:
    std::optional<QString> m_value;
};
