#include "GalleryRegistry.h"

void GalleryRegistry::add(const QString &name, Builder build)
{
    m_pages.push_back({ name, std::move(build) });
}
