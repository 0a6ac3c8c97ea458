/*
 * Two exclusive checkable buttons carry the SizeMeasure values as their group ids, so a clicked id
 * casts straight back to a measure. Clicks and calls from code both end in setMeasure, which moves
 * the check mark and, on a real change, stores the choice and emits the signal.
 */
#include "widgets/SizeMeasureSwitch.h"

#include "platform/Platform.h"
#include "widgets/AppStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

QString stored(SizeMeasure measure)
{
    return measure == SizeMeasure::Disk ? QStringLiteral("disk") : QStringLiteral("logical");
}

} // namespace

SizeMeasureSwitch::SizeMeasureSwitch(const QString& settingsKey, QWidget* parent)
    : QWidget(parent), m_key(settingsKey), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("sizeMeasureSwitch"));
    setToolTip(QStringLiteral("文件大小：文件的数据量；磁盘占用：文件在磁盘上实际占用的空间"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const struct {
        SizeMeasure measure;
        const char* text;
        const char* name;
        ButtonLook look;
    } parts[] = {
        {SizeMeasure::Logical, "文件大小", "logicalSizeButton", ButtonLook::SwitchStart},
        {SizeMeasure::Disk, "磁盘占用", "diskUsageButton", ButtonLook::SwitchEnd},
    };
    for (const auto& part : parts) {
        auto* b = new QPushButton(QString::fromUtf8(part.text), this);
        b->setObjectName(QLatin1String(part.name));
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        AppStyle::setButtonLook(b, part.look);
        m_group->addButton(b, int(part.measure));
        layout->addWidget(b);
    }
    // Only the exact text "disk" selects Disk; a missing or different value leaves Logical. An
    // empty key skips the settings here and in setMeasure.
    if (!m_key.isEmpty() &&
        platform::current().defaults().value(m_key).toString() == stored(SizeMeasure::Disk))
        m_measure = SizeMeasure::Disk;
    // Restoring bypasses setMeasure, so construction neither writes the setting nor emits
    // measureChanged.
    button(m_measure)->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { setMeasure(SizeMeasure(id)); });
}

QPushButton* SizeMeasureSwitch::button(SizeMeasure measure) const
{
    return static_cast<QPushButton*>(m_group->button(int(measure)));
}

void SizeMeasureSwitch::setMeasure(SizeMeasure measure)
{
    // setChecked does not raise idClicked, so this cannot call back into setMeasure.
    button(measure)->setChecked(true);
    if (measure == m_measure)
        return;
    // Updated before the signal, so a slot reading measure() already gets the new value.
    m_measure = measure;
    if (!m_key.isEmpty())
        platform::current().defaults().setValue(m_key, stored(measure));
    emit measureChanged(measure);
}
