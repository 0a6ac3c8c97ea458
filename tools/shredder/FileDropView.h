#pragma once
// A drop area for files and folders: a click asks for the chooser, a drop hands over the dropped
// local paths (none for data that carries no paths, such as a dragged image). UI thread.

#include <QStringList>
#include <QWidget>

class FileDropView : public QWidget {
    Q_OBJECT
public:
    // The large area of the start page, or the small one beside the list's buttons.
    enum class Size { Large, Small };
    explicit FileDropView(Size size, QWidget* parent = nullptr);

signals:
    void clicked();
    void pathsDropped(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Size m_size;
    bool m_hover = false;
};
