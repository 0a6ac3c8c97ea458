#pragma once
// The start page's drop area: accepts dragged folders and reports the first local one.

#include <QFrame>

class QMimeData;

class LagFileDropView : public QFrame {
    Q_OBJECT
public:
    explicit LagFileDropView(QWidget* parent = nullptr);

signals:
    void folderDropped(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static QString firstLocalPath(const QMimeData* data);
    bool m_hover = false;
};
