#pragma once
// The duplicate-file finder as the shell knows it (tool 4): shows one page of its
// SameFileDeleteViewController at a time: start, progress, results. Lives on the UI thread for
// the life of the process.

#include "widgets/ModuleController.h"

#include <QObject>

class QStackedWidget;
class SameFileDeleteViewController;

class DuplicateViewController : public QObject, public ModuleController {
    Q_OBJECT
public:
    explicit DuplicateViewController(QWidget* parent);

    QWidget* getView() override;
    int getViewID() const override { return 4; }
    bool isCanClick() override { return true; }

    SameFileDeleteViewController* screen() const { return m_screen; }

    void changeToProgressView();
    void changeToDetailView();
    void backButtonAction();

private:
    QStackedWidget* m_view;
    SameFileDeleteViewController* m_screen;
};
