#pragma once
// The drop area of the duplicate finder's start page: the first dropped item is taken when it
// is a folder, anything else is ignored. UI thread only.

#include <QFrame>

class DuplicateDropArea : public QFrame {
    Q_OBJECT
public:
    explicit DuplicateDropArea(QWidget* parent = nullptr);

    // The folder a drop of these URLs would give; empty when the first is not a folder.
    static QString folderOf(const QList<QUrl>& urls);

signals:
    void folderDropped(const QString& folder);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
