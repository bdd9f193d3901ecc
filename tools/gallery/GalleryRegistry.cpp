#include "GalleryRegistry.h"

#include "app/MainLayout.h"
#include "app/MainWindow.h"
#include "app/Sidebar.h"

#include <QMenuBar>

namespace {

// The menu bar's height as the window shows it: one menu, the program's font.
int menuBarHeight()
{
    QMenuBar bar;
    bar.addMenu(QStringLiteral("&Quillbay"));
    return bar.sizeHint().height();
}

} // namespace

std::vector<QSize> GalleryRegistry::windowSizes()
{
    return { MainWindow::DefaultSize, MainLayout::MinimumSize };
}

QSize GalleryRegistry::pageSize(const Page &page, const QSize &window)
{
    if (page.frame == Frame::Window)
        return window;
    // The default size is the whole window's, menu bar included; the smallest is the layout's
    // below the menu bar.
    const int height
        = window == MainLayout::MinimumSize ? window.height() : window.height() - menuBarHeight();
    return QSize(window.width() - Sidebar::Width, height);
}

void GalleryRegistry::add(const QString &name, Builder build, Frame frame)
{
    m_pages.push_back({ name, std::move(build), frame });
}
