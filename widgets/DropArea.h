#pragma once
// A drop area: on a tool's first page a dashed frame with the tool's artwork and a hint, beside a
// list's buttons a small frame with the hint alone. It takes what carries local paths and hands them over in
// their order, exactly as dropped; a click (or Space/Enter while it has the focus) asks for the chooser. The
// tool decides what it keeps of a drop. UI thread.

#include <QFrame>
#include <QStringList>

class DropArea : public QFrame {
    Q_OBJECT
public:
    DropArea(const QString& artwork, const QString& hint, QWidget* parent = nullptr);
    // The small form.
    explicit DropArea(const QString& hint, QWidget* parent = nullptr);

    static QStringList localPaths(const QList<QUrl>& urls);

signals:
    void clicked();
    void pathsDropped(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString m_artwork;
    QString m_hint;
    bool m_hover = false;
};
