/*
 * Asks for a name and type before a format and shows a busy page once it is confirmed. The
 * constructor builds both pages of one stack; the type button opens a FormatTypePopover whose
 * choice returns through setTypeText(). m_typeText holds the type that will be sent. The
 * formatting itself is up to whoever receives makeSureToFormatSelectVolumeWithName().
 */
#include "tools/disk/MakeSureFormatViewController.h"

#include "base/Log.h"
#include "platform/DiskManagement.h"
#include "platform/Platform.h"
#include "tools/disk/FormatTypePopover.h"
#include "widgets/AppAppearance.h"
#include "widgets/ImageLib.h"
#include "widgets/LoadingView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The type is locked when its name contains "apfs" in any letter case: "APFS" locks the button,
// "ExFAT" leaves it open. This is decided once, from the type passed in.
MakeSureFormatViewController::MakeSureFormatViewController(const QString& volumeName, const QString& diskType,
                                                           QWidget* parent)
    : DiskDialog(QStringLiteral("MakeSureFormatViewController"), QSize(440, 230), parent),
      m_pages(new QStackedWidget(this)), m_typeText(diskType),
      m_typeLocked(diskType.toLower().contains(QLatin1String("apfs")))
{
    setWindowTitle(QStringLiteral("格式化"));
    // The pages bring their own margins, so the body's are removed.
    body()->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(m_pages);

    auto* ask = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(ask);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("格式化'%1'?").arg(volumeName), ask);
    title->setObjectName(QStringLiteral("title"));
    QFont tf = title->font();
    tf.setPixelSize(15);
    tf.setBold(true);
    title->setFont(tf);
    layout->addWidget(title);
    auto* message =
        new QLabel(QStringLiteral("格式化后，“%1”上的所有数据都将删除，您想格式化吗？").arg(volumeName), ask);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    layout->addWidget(message);

    auto* fields = new QHBoxLayout;
    m_name = new QLineEdit(volumeName, ask);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setFixedHeight(30);
    m_name->setReadOnly(true); // editable once on screen
    m_type = new QPushButton(ask);
    m_type->setObjectName(QStringLiteral("typeBox"));
    m_type->setFixedSize(150, 30);
    m_type->setLayoutDirection(Qt::RightToLeft); // the arrow at the right end
    m_type->setIconSize(QSize(12, 12));
    if (!m_typeLocked)
        m_type->setIcon(ImageLib::icon(QStringLiteral("ic_format_arrow")));
    m_type->setEnabled(!m_typeLocked);
    // White text; grey when the type cannot be changed, still readable on the slate.
    AppAppearance::setSheet(
        m_type, QStringLiteral("QPushButton{background:{slate};border:none;border-radius:4px;color:%1;"
                               "font-size:13px;text-align:left;padding:0 8px}")
                    .arg(m_typeLocked ? QStringLiteral("{on-slate-off}") : QStringLiteral("{on-accent}")));
    m_type->setText(diskType);
    connect(m_type, &QPushButton::clicked, this, &MakeSureFormatViewController::showTypeList);
    fields->addWidget(m_name, 1);
    fields->addWidget(m_type);
    layout->addLayout(fields);
    layout->addStretch(1);

    m_cancel = makeButton(QStringLiteral("取消"), QStringLiteral("btn_sec"), "cancelButton");
    m_format = makeButton(QStringLiteral("格式化"), QStringLiteral("btn_pri"), "formatButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_format);
    layout->addLayout(buttons);
    // Added first, so this is page 0, shown at the start; the busy page must stay second because
    // the format button selects index 1.
    m_pages->addWidget(ask);

    auto* progress = new QWidget(m_pages);
    auto* pl = new QVBoxLayout(progress);
    pl->addStretch(1);
    m_busy = new LoadingView(progress);
    m_busy->setFixedSize(32, 32);
    pl->addWidget(m_busy, 0, Qt::AlignHCenter);
    auto* busyText = new QLabel(QStringLiteral("正在格式化“%1”…").arg(volumeName), progress);
    pl->addWidget(busyText, 0, Qt::AlignHCenter);
    pl->addStretch(1);
    m_pages->addWidget(progress);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The swap hides both buttons before the signal goes out, so a second click cannot send it
    // again. No code here returns to page 0. diskType is the original type, captured for the log;
    // the signal carries the name as typed and the current m_typeText.
    connect(m_format, &QPushButton::clicked, this, [this, diskType] {
        m_pages->setCurrentIndex(1);
        blog("-----:::::%@----::%@", m_typeText, diskType);
        emit makeSureToFormatSelectVolumeWithName(m_name->text(), m_typeText);
    });
}

void MakeSureFormatViewController::showEvent(QShowEvent* event)
{
    DiskDialog::showEvent(event);
    m_name->setReadOnly(false);
}

// Does not check m_typeLocked; the lock is kept by the disabled button and by showTypeList().
void MakeSureFormatViewController::setTypeText(const QString& text)
{
    m_typeText = text;
    m_type->setText(text);
}

void MakeSureFormatViewController::showTypeList()
{
    // The pop-over deletes itself on closing, which turns the QPointer m_popover null, so the list
    // can be opened again without any reset here.
    if (m_typeLocked || m_popover)
        return;
    m_popover = new FormatTypePopover(platform::diskManagement().formatTypes(), this);
    connect(m_popover, &FormatTypePopover::typeChosen, this, &MakeSureFormatViewController::setTypeText);
    // Six pixels right of the button and level with its top: the 150-wide button gives the local
    // point (156, 0).
    m_popover->showAt(m_type->mapToGlobal(QPoint(m_type->width() + 6, 0)));
}
