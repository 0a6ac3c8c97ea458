/*
 * Stacks the three pages of one SameFileDeleteViewController and switches between them. The
 * screen's signals ask for the progress page, the results or the way back to the start, and the
 * methods connected to them change the current widget.
 */
#include "tools/duplicates/DuplicateViewController.h"

#include "tools/duplicates/SameFileDeleteViewController.h"

#include <QStackedWidget>

// m_view is declared before m_screen, and so is already built when the screen receives it as
// argument.
DuplicateViewController::DuplicateViewController(QWidget* parent)
    : QObject(parent), m_view(new QStackedWidget(parent)), m_screen(new SameFileDeleteViewController(m_view))
{
    m_view->setObjectName(QStringLiteral("DuplicateViewController"));
    // addWidget() makes the stack the parent of each page, so Qt deletes the pages with it.
    m_view->addWidget(m_screen->startView());
    m_view->addWidget(m_screen->progressageView());
    m_view->addWidget(m_screen->detailView());
    m_view->setCurrentWidget(m_screen->startView());
    connect(m_screen, &SameFileDeleteViewController::changeToProgressView, this,
            &DuplicateViewController::changeToProgressView);
    connect(m_screen, &SameFileDeleteViewController::changeToDetailView, this,
            &DuplicateViewController::changeToDetailView);
    connect(m_screen, &SameFileDeleteViewController::backButtonAction, this,
            &DuplicateViewController::backButtonAction);
}

QWidget* DuplicateViewController::getView()
{
    return m_view;
}

void DuplicateViewController::changeToProgressView()
{
    m_view->setCurrentWidget(m_screen->progressageView());
}

void DuplicateViewController::changeToDetailView()
{
    m_view->setCurrentWidget(m_screen->detailView());
}

void DuplicateViewController::backButtonAction()
{
    m_view->setCurrentWidget(m_screen->startView());
}
