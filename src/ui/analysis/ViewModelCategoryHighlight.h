#pragma once

#include "ui/analysis/CategoryHighlight.h"

class ScannerViewModelState;

// The shared hovered category kept in the view model's diskHoveredCategory: reading reads it,
// writing goes through its setter (which notifies only when the value differs), and every change
// of it, whoever made it, is passed on. GUI thread only.
class ViewModelCategoryHighlight final : public CategoryHighlight
{
    Q_OBJECT
public:
    // `state` is not owned and outlives the highlight.
    explicit ViewModelCategoryHighlight(ScannerViewModelState *state, QObject *parent = nullptr);

    std::optional<QString> value() const override;
    void setValue(const std::optional<QString> &value) override;

private:
    ScannerViewModelState *m_state; // not owned; the window's view model
};
