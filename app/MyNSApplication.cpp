/*
 * Turns editing keys into calls of the focused widget's own cut, copy, paste, undo, redo and
 * selectAll methods. notify sees each key event first, editActionFor maps it to a method name, and
 * sendEditAction looks that name up at run time, so a widget takes part just by having the method
 * as a slot or invokable. Keys without a match go through normal delivery.
 */
#include "app/MyNSApplication.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QWidget>

MyNSApplication::MyNSApplication(int& argc, char** argv) : QApplication(argc, argv) {}

const char* MyNSApplication::editActionFor(int key, Qt::KeyboardModifiers modifiers)
{
    // Caps Lock is not a modifier here, so Ctrl with Caps Lock already counts as Ctrl alone.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    // An exact comparison: Ctrl+Alt+C, for example, matches nothing and gives null.
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_X:
            return "cut";
        case Qt::Key_C:
            return "copy";
        case Qt::Key_V:
            return "paste";
        case Qt::Key_Z:
            return "undo";
        case Qt::Key_A:
            return "selectAll";
        default:
            return nullptr;
        }
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_Z)
        return "redo";
    return nullptr;
}

// With perform false this only asks whether the focused widget has the method; the result is the
// same in both modes.
bool MyNSApplication::sendEditAction(const char* action, bool perform)
{
    QWidget* target = focusWidget();
    if (!target)
        return false;
    // The meta-object stores signatures, so "copy" is looked up as "copy()", the form without
    // arguments.
    const QByteArray signature = QByteArray(action) + "()";
    const int index = target->metaObject()->indexOfMethod(signature.constData());
    if (index < 0)
        return false;
    // A direct call, so the edit is finished before notify returns.
    if (perform)
        target->metaObject()->method(index).invoke(target, Qt::DirectConnection);
    return true;
}

bool MyNSApplication::notify(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (const char* action = editActionFor(key->key(), key->modifiers())) {
            if (type == QEvent::ShortcutOverride) {
                // Keep menu shortcuts from taking the key; the press then reaches us below.
                if (sendEditAction(action, false)) {
                    // Accepting the override tells Qt to deliver the key as an ordinary press
                    // instead of triggering a shortcut.
                    event->accept();
                    return true;
                }
            } else if (sendEditAction(action, true)) {
                // The press stops here; passing it on as well could make the widget carry out the
                // edit twice.
                return true;
            }
        }
    }
    return QApplication::notify(receiver, event);
}
