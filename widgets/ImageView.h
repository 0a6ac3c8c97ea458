#pragma once
// A widget that paints one piece of artwork scaled to its whole rectangle (title bands, banners).

#include <QWidget>

class ImageView : public QWidget {
public:
    explicit ImageView(QString imageName, QWidget* parent = nullptr);
    void setImageName(const QString& imageName);
    QString imageName() const { return m_imageName; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_imageName;
};
