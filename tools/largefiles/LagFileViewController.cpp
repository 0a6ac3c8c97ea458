/*
 * Stacks the browser's two pages in one widget and flips between them on the browser's own
 * signals. The start page is added first, which makes it the current page until showListPage
 * arrives.
 */
#include "tools/largefiles/LagFileViewController.h"

#include "tools/largefiles/ListFileViewController.h"

#include <QStackedWidget>

LagFileViewController::LagFileViewController(QWidget* parent) : QObject(parent), m_view(new QStackedWidget(parent))
{
    m_view->setObjectName(QStringLiteral("LagFileViewController"));
    m_list = new ListFileViewController(m_view);
    m_view->addWidget(m_list->aLoadView());
    m_view->addWidget(m_list->listView());
    connect(m_list, &ListFileViewController::showListPage, m_view,
            [this] { m_view->setCurrentWidget(m_list->listView()); });
    connect(m_list, &ListFileViewController::showStartPage, m_view,
            [this] { m_view->setCurrentWidget(m_list->aLoadView()); });
}

QWidget* LagFileViewController::getView() { return m_view; }
