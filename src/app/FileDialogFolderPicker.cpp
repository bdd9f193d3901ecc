#include "app/FileDialogFolderPicker.h"

#include "platform/PathText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

std::optional<std::vector<std::string>> FileDialogFolderPicker::chooseFolders(
    const FolderPickerRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow());
    configure(dialog, request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return chosenFolders(dialog);
}

void FileDialogFolderPicker::configure(QFileDialog &dialog, const FolderPickerRequest &request)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Read-only hides "Create New Folder" and the rename and delete entries of the context menu.
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QDir::Filters filter = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (request.showsHiddenFiles)
        filter |= QDir::Hidden;
    dialog.setFilter(filter);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (request.startFolder)
        dialog.setDirectory(pathText(*request.startFolder));
    if (request.allowsMultipleSelection) {
        // The dialog has no switch for several folders; its own views accept them once their
        // selection mode allows it.
        const auto views = dialog.findChildren<QAbstractItemView *>();
        for (QAbstractItemView *view : views)
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    if (!request.message.isEmpty()) {
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            auto *label = new QLabel(request.message, &dialog);
            label->setObjectName(QStringLiteral("folderPickerMessage"));
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            // Above the folder list, where it is read before choosing: every row moves down one.
            struct Placed
            {
                QLayoutItem *item;
                int row, column, rowSpan, columnSpan;
            };
            std::vector<Placed> placed;
            const int columns = grid->columnCount();
            for (int i = grid->count() - 1; i >= 0; --i) {
                Placed cell {};
                grid->getItemPosition(i, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
                cell.item = grid->takeAt(i);
                placed.push_back(cell);
            }
            for (const Placed &cell : placed)
                grid->addItem(cell.item, cell.row + 1, cell.column, cell.rowSpan, cell.columnSpan,
                    cell.item->alignment());
            grid->addWidget(label, 0, 0, 1, columns);
        }
    }
}

std::vector<std::string> FileDialogFolderPicker::chosenFolders(const QFileDialog &dialog)
{
    std::vector<std::string> folders;
    const QStringList selected = dialog.selectedFiles();
    for (const QString &file : selected) {
        QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        if (path.isEmpty())
            continue;
        std::string bytes = QFile::encodeName(path).toStdString();
        if (std::find(folders.begin(), folders.end(), bytes) == folders.end())
            folders.push_back(std::move(bytes));
    }
    return folders;
}
