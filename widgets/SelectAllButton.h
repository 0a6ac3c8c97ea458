#pragma once
// The select-all check box of a list: shows the image of the list's selection state and emits
// clicked(); the list applies the click with TriStateSelection::clickSelectsAll.

#include "base/TriStateSelection.h"

#include <QAbstractButton>

class SelectAllButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SelectAllButton(QWidget* parent = nullptr);

    void setState(TriStateSelection::State state);
    TriStateSelection::State state() const { return m_state; }
    // Shows the disabled image for an empty list that cannot be used.
    void setUnusable(bool unusable);
    QString imageName() const;

    // Also the size at which the lists draw their rows' boxes.
    static constexpr QSize kSize{16, 16};

    QSize sizeHint() const override { return kSize; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TriStateSelection::State m_state = TriStateSelection::State::None;
    bool m_unusable = false;
};
