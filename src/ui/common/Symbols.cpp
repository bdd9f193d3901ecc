#include "ui/common/Symbols.h"

#include <QFontDatabase>
#include <QHash>

#include <utility>

namespace {

// Material Icons codepoints, chosen for the closest meaning of each system symbol.
constexpr std::pair<const char *, char16_t> SymbolTable[] = {
    { "app.badge.fill", 0xe5c3 }, // apps
    { "app.fill", 0xe5c3 }, // apps
    { "archivebox.fill", 0xe149 }, // archive
    { "arrow.backward", 0xe5c4 }, // arrow_back
    { "arrow.clockwise", 0xe5d5 }, // refresh
    { "arrow.down.circle.fill", 0xf181 }, // arrow_circle_down
    { "arrow.right", 0xe5c8 }, // arrow_forward
    { "arrow.right.arrow.left", 0xe8d4 }, // swap_horiz
    { "arrow.right.circle", 0xeaaa }, // arrow_circle_right
    { "arrow.right.circle.fill", 0xeaaa }, // arrow_circle_right
    { "arrow.up.arrow.down", 0xe8d5 }, // swap_vert
    { "bird.fill", 0xe00b }, // flutter_dash
    { "chart.pie.fill", 0xe6c4 }, // pie_chart
    { "checkmark", 0xe5ca }, // check
    { "checkmark.circle", 0xe92d }, // check_circle_outline
    { "checkmark.circle.fill", 0xe86c }, // check_circle
    { "chevron.down", 0xe5cf }, // expand_more
    { "chevron.left.forwardslash.chevron.right", 0xe86f }, // code
    { "chevron.right", 0xe5cc }, // chevron_right
    { "chevron.up", 0xe5ce }, // expand_less
    { "circle", 0xe836 }, // radio_button_unchecked
    { "cpu.fill", 0xe322 }, // memory
    { "cube.fill", 0xe9fe }, // view_in_ar
    { "cup.and.saucer.fill", 0xe541 }, // local_cafe
    { "diamond.fill", 0xead5 }, // diamond
    { "doc.fill", 0xe873 }, // description
    { "doc.on.doc", 0xe14d }, // content_copy
    { "doc.on.doc.fill", 0xe173 }, // file_copy
    { "doc.richtext.fill", 0xe415 }, // picture_as_pdf
    { "doc.zipper", 0xeb2c }, // folder_zip
    { "ellipsis.circle", 0xef64 }, // pending
    { "exclamationmark.triangle.fill", 0xe002 }, // warning
    { "externaldrive.fill", 0xe1db }, // storage
    { "externaldrive.fill.badge.checkmark", 0xe8e8 }, // verified_user
    { "externaldrive.fill.badge.minus", 0xf0ff }, // cleaning_services
    { "film.fill", 0xe02c }, // movie
    { "flame.fill", 0xef55 }, // local_fire_department
    { "folder", 0xe2c8 }, // folder_open
    { "folder.badge.gearshape", 0xf1c4 }, // source
    { "folder.badge.plus", 0xe2cc }, // create_new_folder
    { "folder.fill", 0xe2c7 }, // folder
    { "folder.fill.badge.questionmark", 0xeb83 }, // folder_off
    { "gearshape.2.fill", 0xf10c }, // miscellaneous_services
    { "gearshape.fill", 0xe8b8 }, // settings
    { "hammer.fill", 0xea59 }, // hardware
    { "info.circle.fill", 0xe88e }, // info
    { "ladybug.fill", 0xe868 }, // bug_report
    { "laptopcomputer", 0xe31e }, // laptop
    { "leaf.fill", 0xea35 }, // eco
    { "lock.shield.fill", 0xe32a }, // security
    { "magnifyingglass", 0xe8b6 }, // search
    { "minus.circle", 0xe15d }, // remove_circle_outline
    { "minus.circle.fill", 0xe15c }, // remove_circle
    { "mug.fill", 0xf1f3 }, // sports_bar
    { "music.note", 0xe405 }, // music_note
    { "opticaldiscdrive.fill", 0xe019 }, // album
    { "photo.fill", 0xe3f4 }, // image
    { "questionmark.circle", 0xe8fd }, // help_outline
    { "shield.checkered", 0xe9e0 }, // shield
    { "shippingbox.fill", 0xe1a1 }, // inventory_2
    { "sidebar.left", 0xf114 }, // view_sidebar
    { "slider.horizontal.3", 0xe429 }, // tune
    { "sparkles", 0xe65f }, // auto_awesome
    { "stop.fill", 0xe047 }, // stop
    { "trash", 0xe92e }, // delete_outline
    { "trash.fill", 0xe872 }, // delete
    { "tray.full.fill", 0xe156 }, // inbox
    { "xmark.circle", 0xe888 }, // highlight_off
    { "xmark.circle.fill", 0xe5c9 }, // cancel
};

const QHash<QString, QChar> &glyphsByName()
{
    static const QHash<QString, QChar> table = [] {
        QHash<QString, QChar> result;
        for (const auto &[name, codepoint] : SymbolTable)
            result.insert(QString::fromLatin1(name), QChar(codepoint));
        return result;
    }();
    return table;
}

// Material glyphs fill about 20/24 of their em square, with a cap-height-like body of roughly
// 0.83 em; a text symbol's body is closer to the font size, so the icon font runs larger.
constexpr qreal SymbolScale = 1.15;

} // namespace

QString symbolGlyph(const QString &name)
{
    const auto it = glyphsByName().constFind(name);
    return it == glyphsByName().constEnd() ? QString() : QString(*it);
}

QStringList symbolNames()
{
    QStringList names;
    for (const auto &entry : SymbolTable)
        names.append(QString::fromLatin1(entry.first));
    return names;
}

QFont rawSymbolFont(qreal pixelSize)
{
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont symbolFont(qreal pointSize)
{
    return rawSymbolFont(pointSize * SymbolScale);
}
