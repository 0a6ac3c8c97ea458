#pragma once
// A plain page with the tool's title, standing in for a tool that is not built yet.

#include "widgets/ModuleController.h"

#include <QObject>
#include <QString>

class QWidget;

class PlaceholderViewController : public QObject, public ModuleController {
    Q_OBJECT
public:
    PlaceholderViewController(int id, const QString& title, const QString& className, QWidget* parent);
    QWidget* getView() override { return m_view; }
    int getViewID() const override { return m_id; }
    bool isCanClick() override { return true; }

private:
    int m_id;
    QWidget* m_view;
};
