#pragma once
// The two-part control that picks which size a screen shows: "文件大小" (the data size, the
// default) or "磁盘占用" (the space taken on the disk). The choice is remembered per screen in the
// user's settings under the key given. UI thread only.

#include "base/TreeSize.h"

#include <QWidget>

class QButtonGroup;
class QPushButton;

class SizeMeasureSwitch : public QWidget {
    Q_OBJECT
public:
    SizeMeasureSwitch(const QString& settingsKey, QWidget* parent = nullptr);

    SizeMeasure measure() const { return m_measure; }
    // Shows and remembers the measure; measureChanged follows when it differs.
    void setMeasure(SizeMeasure measure);
    QPushButton* button(SizeMeasure measure) const;

signals:
    void measureChanged(SizeMeasure measure);

private:
    QString m_key;
    QButtonGroup* m_group;
    SizeMeasure m_measure = SizeMeasure::Logical;
};
