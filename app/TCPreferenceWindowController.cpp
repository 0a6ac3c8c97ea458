/*
 * Lays out a fixed-size dialog from top to bottom in its constructor and wires up its two
 * controls. The button looks up its address when clicked and hands it to the platform's workspace.
 * The check box reads the stored trash setting once, while the dialog is built, and writes each
 * later toggle straight back.
 */
#include "app/TCPreferenceWindowController.h"

#include "common/StringMessage.h"
#include "common/TrashPreference.h"
#include "platform/Platform.h"
#include "widgets/AppAppearance.h"
#include "widgets/ImageLib.h"
#include "widgets/ImageView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TCPreferenceWindowController::TCPreferenceWindowController(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TCPreferenceWindowController"));
    setWindowTitle(QStringLiteral("关于 BrindleMac管家"));
    setFixedSize(400, 350);
    auto* layout = new QVBoxLayout(this);
    // No side margins, so the title bar image spans the full width; the note further down sets 16
    // pixels of its own.
    layout->setContentsMargins(0, 0, 0, 16);
    auto* titleBar = new ImageView(QStringLiteral("bg_title_bar"), this);
    titleBar->setFixedHeight(22);
    layout->addWidget(titleBar);

    auto* logo = new QLabel(this);
    logo->setPixmap(ImageLib::pixmap(QStringLiteral("about_logo"), {96, 96}, devicePixelRatioF()));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);

    auto* name = new QLabel(QStringLiteral("BrindleMac管家"), this);
    QFont f = name->font();
    f.setPixelSize(18);
    f.setBold(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    auto* version = new QLabel(QStringLiteral("版本 %1").arg(QStringLiteral(BRINDLE_VERSION)), this);
    version->setAlignment(Qt::AlignCenter);
    AppAppearance::setSheet(version, QStringLiteral("color: {secondary};"));
    layout->addWidget(version);

    auto* button = new QPushButton(QStringLiteral("访问官网"), this);
    button->setObjectName(QStringLiteral("aboutButton"));
    connect(button, &QPushButton::clicked, this, &TCPreferenceWindowController::aboutButtonAction);
    // The alignment keeps the button at its natural width; without it the layout would stretch it
    // across the window.
    layout->addWidget(button, 0, Qt::AlignHCenter);

    // Stored at once: there is no OK button to wait for.
    m_trash = new QCheckBox(QStringLiteral("删除的文件移到回收站"), this);
    m_trash->setObjectName(QStringLiteral("trashCheckBox"));
    // Set before the connection below, so showing the stored value does not write it back.
    m_trash->setChecked(TrashPreference::isOn());
    connect(m_trash, &QCheckBox::toggled, this, [](bool on) { TrashPreference::setOn(on); });
    auto* note = new QLabel(QStringLiteral("用于重复文件、大文件和软件卸载；文件粉碎和垃圾清理仍直接删除。"), this);
    note->setWordWrap(true);
    note->setContentsMargins(16, 0, 16, 0);
    note->setAlignment(Qt::AlignCenter);
    AppAppearance::setSheet(note, QStringLiteral("color: {secondary};"));
    layout->addSpacing(8);
    layout->addWidget(m_trash, 0, Qt::AlignHCenter);
    layout->addWidget(note);
}

void TCPreferenceWindowController::aboutButtonAction()
{
    // Without an address the click does nothing.
    const QString url = LocalizedLinks::GetUrl(QStringLiteral("AboutURL"));
    if (!url.isEmpty())
        platform::current().workspace().openUrl(QUrl(url));
}
