#pragma once
// The update-check window. Until the update check is built it says which build is installed.

#include <QDialog>

class UpdateVersionWindowController : public QDialog {
    Q_OBJECT
public:
    explicit UpdateVersionWindowController(QWidget* parent = nullptr);
};
