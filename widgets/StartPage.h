#pragma once
// The first page of a tool, one layout for all: title, a one-line description, the drop area
// (when the tool takes folders or files) or the tool's artwork, and the primary button, centred.
// Room below the button stays for what replaces it while the tool works (a scan's progress).
// UI thread.

#include <QWidget>

class DropArea;
class QPushButton;
class QVBoxLayout;

class StartPage : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString title;
        QString description;
        QString artwork;  // the drop area's artwork, or the page's picture without one
        QString dropHint; // empty: no drop area
        QString buttonText;
    };
    StartPage(const Content& content, QWidget* parent = nullptr);

    DropArea* dropArea() const { return m_dropArea; }
    QPushButton* primaryButton() const { return m_primary; }
    // Puts a widget under the primary button (shown instead of it while the tool works).
    void addBelow(QWidget* widget);

private:
    DropArea* m_dropArea = nullptr;
    QPushButton* m_primary = nullptr;
    QVBoxLayout* m_below = nullptr;
};
