#pragma once
// The chooser of the shredder and the startup items: files and folders together, several at
// once, hidden items not shown, opening at startFolder, shown as a sheet of the given window.
// UI thread.

#include <QDialog>
#include <QStringList>

class QFileSystemModel;
class QTreeView;
class QPushButton;

class FileChooserPanel : public QDialog {
    Q_OBJECT
public:
    explicit FileChooserPanel(QWidget* parent = nullptr, const QString& startFolder = QStringLiteral("/"));
    // The chosen paths, in the order shown.
    QStringList selectedPaths() const;

private:
    QFileSystemModel* m_model;
    QTreeView* m_view;
    QPushButton* m_add;
};
