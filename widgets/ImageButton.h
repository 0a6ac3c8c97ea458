#pragma once
// A button drawn from artwork by state: "<name>" normally, "<name>_hover" under the mouse,
// "<name>_press" while pressed, "<name>_disable" when disabled; a state without artwork of its
// own shows the normal image.

#include <QAbstractButton>

class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    ImageButton(QString imageName, QSize size, QWidget* parent = nullptr);

    // The artwork name shown now.
    QString shownImage() const;
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& imageName)
    {
        m_imageName = imageName;
        update();
    }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString m_imageName;
    QSize m_size;
    bool m_hover = false;
};
