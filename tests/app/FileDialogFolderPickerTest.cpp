#include "app/FileDialogFolderPicker.h"
#include "support/TempTree.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

FolderPickerRequest grantRequest()
{
    FolderPickerRequest request;
    request.title = QStringLiteral("Grant Folder Access");
    request.message = QStringLiteral("Select folders you want Quillbay to scan and clean.");
    request.allowsMultipleSelection = true;
    request.showsHiddenFiles = true;
    return request;
}

TEST(FileDialogFolderPicker, ChoosesSeveralFoldersShowsHiddenOnesAndCannotCreateAny)
{
    QFileDialog dialog;
    FileDialogFolderPicker::configure(dialog, grantRequest());
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(dialog.testOption(QFileDialog::ReadOnly)) << "no new folders from the dialog";
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog.filter().testFlag(QDir::Hidden));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Grant Folder Access"));
    const auto views = dialog.findChildren<QAbstractItemView *>();
    ASSERT_FALSE(views.isEmpty());
    for (const QAbstractItemView *view : views)
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    auto *message = dialog.findChild<QLabel *>(QStringLiteral("folderPickerMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), grantRequest().message);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    // The message stands above the folder list, as the dialog's first row.
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    ASSERT_NE(grid, nullptr);
    int row = -1, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(message), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(columnSpan, grid->columnCount());
    dialog.resize(700, 450);
    dialog.show();
    QCoreApplication::processEvents();
    auto *list = dialog.findChild<QWidget *>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    EXPECT_LT(message->mapTo(&dialog, QPoint()).y(), list->mapTo(&dialog, QPoint()).y());
    dialog.hide();

    FolderPickerRequest single;
    QFileDialog plain;
    FileDialogFolderPicker::configure(plain, single);
    EXPECT_FALSE(plain.filter().testFlag(QDir::Hidden));
}

TEST(FileDialogFolderPicker, AcceptsSeveralChosenFoldersAsAbsolutePaths)
{
    TempTree tree;
    tree.dir("alpha");
    tree.dir(".hidden");
    QFileDialog dialog;
    FileDialogFolderPicker::configure(dialog, grantRequest());
    dialog.setDirectory(QString::fromStdString(tree.root()));
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // What the dialog's name field holds when two folders are selected in its list.
    // Moving to a folder the user may write must not bring back the way to make folders.
    auto *newFolder = dialog.findChild<QWidget *>(QStringLiteral("newFolderButton"));
    ASSERT_NE(newFolder, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(newFolder->isEnabled() && newFolder->isVisibleTo(&dialog));
    name->setText(QStringLiteral("\"alpha\" \".hidden\""));
    QMetaObject::invokeMethod(&dialog, "accept"); // the "Choose" button
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(FileDialogFolderPicker::chosenFolders(dialog),
        (std::vector<std::string> { tree.path("alpha"), tree.path(".hidden") }));
}

} // namespace
