#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

// The gallery's list of pages. A page is a name and a builder that makes the page's widget for
// one window size; the gallery puts it over the window background, shows it offscreen with
// animations off and saves a picture per size. Each UI library registers its own pages from its
// own file (see CMakeLists.txt: qb_gallery_pages), so no file lists every page.
class GalleryRegistry
{
public:
    using Builder = std::function<QWidget *(const QSize &size)>;

    struct Page
    {
        QString name; // file-name safe: lowercase words joined by "-"
        Builder build;
    };

    void add(const QString &name, Builder build);
    const std::vector<Page> &pages() const { return m_pages; }

private:
    std::vector<Page> m_pages;
};
