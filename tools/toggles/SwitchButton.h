#pragma once
// A two-state switch drawn from artwork: its state is its picture, "Active" (on) or "Disabled"
// (off), as the quick-action rules read it back.

#include <QAbstractButton>

class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    static const QString kActive;
    static const QString kDisabled;

    explicit SwitchButton(QWidget* parent = nullptr);

    QString image() const { return m_image; }
    void setImage(const QString& image);
    bool isActive() const { return m_image == kActive; }
    QSize sizeHint() const override { return {44, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_image;
};
