#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

// The gallery's list of pages. A page is a name and a builder that makes the page's widget for
// one size; the gallery puts it over the window background, shows it offscreen with animations
// off and saves a picture per window size. A section's page is drawn at the size the window gives
// the section (beside the sidebar, under the menu bar), a window's page at the window's size.
// Each UI library registers its own pages from its own file (see CMakeLists.txt:
// qb_gallery_pages), so no file lists every page.
class GalleryRegistry
{
public:
    using Builder = std::function<QWidget *(const QSize &size)>;
    enum class Frame { Section, Window };

    struct Page
    {
        QString name; // file-name safe: lowercase words joined by "-"
        Builder build;
        Frame frame = Frame::Section;
    };

    // The window's default size and its smallest.
    static std::vector<QSize> windowSizes();
    // The size `page` is drawn at in a window of `window` (one of windowSizes()).
    static QSize pageSize(const Page &page, const QSize &window);

    void add(const QString &name, Builder build, Frame frame = Frame::Section);
    const std::vector<Page> &pages() const { return m_pages; }

private:
    std::vector<Page> m_pages;
};
