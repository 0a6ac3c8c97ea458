#pragma once
// The About window: product name, version, and a button to the product home page.

#include <QDialog>

class TCPreferenceWindowController : public QDialog {
    Q_OBJECT
public:
    explicit TCPreferenceWindowController(QWidget* parent = nullptr);

public slots:
    void aboutButtonAction();
};
