#pragma once
// The large-file tool (id 5) as the shell knows it: a container showing the browser's start page
// or its list page. UI thread only; lives as long as the process.

#include "widgets/ModuleController.h"

#include <QObject>

class ListFileViewController;
class QStackedWidget;
class QWidget;

class LagFileViewController : public QObject, public ModuleController {
    Q_OBJECT
public:
    explicit LagFileViewController(QWidget* parent);

    QWidget* getView() override;
    int getViewID() const override { return 5; }
    bool isCanClick() override { return true; }

    ListFileViewController* listFileViewController() const { return m_list; }

private:
    QStackedWidget* m_view;
    ListFileViewController* m_list;
};
