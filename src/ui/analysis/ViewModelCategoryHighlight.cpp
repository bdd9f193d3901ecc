#include "ui/analysis/ViewModelCategoryHighlight.h"

#include "viewmodel/ScannerViewModelState.h"

ViewModelCategoryHighlight::ViewModelCategoryHighlight(
    ScannerViewModelState *state, QObject *parent)
    : CategoryHighlight(parent)
    , m_state(state)
{
    connect(m_state, &ScannerViewModelState::diskHoveredCategoryChanged, this,
        &CategoryHighlight::changed);
}

std::optional<QString> ViewModelCategoryHighlight::value() const
{
    return m_state->diskHoveredCategory();
}

void ViewModelCategoryHighlight::setValue(const std::optional<QString> &value)
{
    m_state->setDiskHoveredCategory(value);
}
