#pragma once
// The About window: product name, version, a button to the product home page, and the one
// preference: whether removed items go to the trash.

#include <QDialog>

class QCheckBox;

class TCPreferenceWindowController : public QDialog {
    Q_OBJECT
public:
    explicit TCPreferenceWindowController(QWidget* parent = nullptr);

    QCheckBox* trashCheckBox() const { return m_trash; }

public slots:
    void aboutButtonAction();

private:
    QCheckBox* m_trash;
};
