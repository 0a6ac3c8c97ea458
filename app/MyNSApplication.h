#pragma once
// The application object. It routes the edit shortcuts (Ctrl plays Command's role here) to the
// focused text field itself, so they work whatever the menus and shortcuts contain.

#include <QApplication>

class MyNSApplication : public QApplication {
    Q_OBJECT
public:
    MyNSApplication(int& argc, char** argv);

    // The edit action ("cut", "copy", "paste", "undo", "redo", "selectAll") a key press stands
    // for; null when it is no edit shortcut.
    static const char* editActionFor(int key, Qt::KeyboardModifiers modifiers);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    static bool sendEditAction(const char* action, bool perform);
};
