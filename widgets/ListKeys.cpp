/*
 * Watches a view's key presses and turns a few of them into actions on the current row or on the
 * ticked rows. Ticking and removing go through the view's clicked signal and the removal button,
 * so the code connected to those decides what happens; opening is handled here.
 */
#include "widgets/ListKeys.h"

#include "platform/Platform.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QTreeView>
#include <QUrl>

ListKeys::ListKeys(QAbstractItemView* view, int checkColumn, QAbstractButton* removeButton)
    : QObject(view), m_view(view), m_checkColumn(checkColumn), m_removeButton(removeButton)
{
    view->installEventFilter(this);
}

bool ListKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries KeypadModifier and must pass, while a combination such as Ctrl+Space or
    // Shift+Delete is left to the view.
    if (key->modifiers() & ~(Qt::KeypadModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Space:
        tick();
        // Returning true keeps the key from the view, even when there was nothing to tick.
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        removeTicked();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open();
        return true;
    default:
        return false;
    }
}

void ListKeys::tick()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || m_checkColumn < 0)
        return;
    // Through the list's own click handling, so a busy list or a protected row stays as it is.
    emit m_view->clicked(current.siblingAtColumn(m_checkColumn));
}

void ListKeys::removeTicked()
{
    // The QPointer turns null when the button is destroyed, so a list may outlive its button.
    if (m_removeButton && m_removeButton->isEnabled() && m_removeButton->isVisible())
        m_removeButton->click();
}

void ListKeys::open()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    QString path;
    // The first column with a path wins; the loop stops there.
    for (int c = 0; path.isEmpty() && c < m_view->model()->columnCount(current.parent()); ++c)
        path = current.siblingAtColumn(c).data(OpenPathRole).toString();
    if (!path.isEmpty()) {
        platform::current().workspace().openUrl(QUrl::fromLocalFile(path));
        return;
    }
    if (auto* tree = qobject_cast<QTreeView*>(m_view)) {
        const QModelIndex row = current.siblingAtColumn(0);
        if (m_view->model()->hasChildren(row))
            tree->setExpanded(row, !tree->isExpanded(row));
    }
}
