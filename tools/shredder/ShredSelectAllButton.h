#pragma once
// The shred list's select-all box: the shared one, which after a run shows "checkbox_no" until
// the list's selection is shown again. UI thread.

#include "widgets/SelectAllButton.h"

class ShredSelectAllButton : public SelectAllButton {
    Q_OBJECT
public:
    using SelectAllButton::SelectAllButton;
    // Shows "checkbox_no" (and takes no clicks) until the next setState().
    void showNoImage();
    void setState(TriStateSelection::State state);
    QString imageName() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_no = false;
};
