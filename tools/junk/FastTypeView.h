#pragma once
// One category row of the junk results: icon, title with its detail button, sub-title, size, a
// tri-state check box and a busy indicator shown while the category is cleaned. The row only
// shows; its check box and detail button report to the delegate with the row's tag. UI thread.

#include <QWidget>

class ImageButton;
class ImageView;
class LoadingView;
class QLabel;
class SelectAllButton;

class FastTypeView;

class FastTypeViewDelegate {
public:
    virtual ~FastTypeViewDelegate() = default;
    virtual void checkBoxButtonAction(int tag) = 0;
    virtual void detailButtonAction(int tag) = 0;
};

class FastTypeView : public QWidget {
    Q_OBJECT
public:
    FastTypeView(FastTypeViewDelegate* delegate, int tag, QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    bool bSelect = false;

    // The category's icon, texts and size text.
    void setCategory(const QString& icon, const QString& title, const QString& subTitle, const QString& size);
    void setSizeText(const QString& size);
    // Shows "checkbox-unsel-disable" and refuses clicks when unusable.
    void setCheckImage(const QString& imageName);
    void setDetailButtonShown(bool shown);

    ImageView* iconImageView = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* subTitleLabel = nullptr;
    QLabel* sizeLabel = nullptr;
    SelectAllButton* checkBox = nullptr;
    ImageButton* detailButton = nullptr;
    LoadingView* loadingView = nullptr;

    static constexpr int kHeight = 72;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void placeDetailButton();

    FastTypeViewDelegate* m_delegate;
    int m_tag;
};
