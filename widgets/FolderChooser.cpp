#include "widgets/FolderChooser.h"

#include <QHeaderView>
#include <QTreeView>

FolderChooser::FolderChooser(QWidget* window, const QString& title, const QString& start)
    : QFileDialog(window, title, start)
{
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
    setLabelText(QFileDialog::Accept, QStringLiteral("选择"));
    setWindowModality(Qt::WindowModal);
    // The listing's default widths cut a Chinese date short ("2026/1… 07:04"): the name column
    // takes what the other columns leave.
    if (auto* listing = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = listing->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}
