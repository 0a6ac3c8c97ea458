#pragma once
// The chooser of the folder a tool searches: folders only, a Chinese accept button, modal to the
// tool's window, and whole dates in its listing. UI thread.

#include <QFileDialog>

class FolderChooser : public QFileDialog {
public:
    FolderChooser(QWidget* window, const QString& title, const QString& start = QString());
};
