/*
 * Builds a fixed-size modal notice telling the user that the Safari data could not be cleaned for
 * lack of access, and which system setting grants it. The constructor does all the work: it stacks
 * a title, a wrapped text and a row of buttons, then connects the two buttons. OK ends the dialog
 * through accept(), while the link opens a help page and leaves the dialog up.
 */
#include "tools/browser/APFSScanWindowController.h"

#include "common/StringMessage.h"
#include "platform/Platform.h"
#include "widgets/AppAppearance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

APFSScanWindowController::APFSScanWindowController(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("APFSScanWindowController"));
    setWindowTitle(QStringLiteral("需要访问权限"));
    setModal(true);
    setFixedSize(420, 180);
    AppAppearance::setSheet(this, QStringLiteral("QDialog { background: {surface}; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    auto* title = new QLabel(QStringLiteral("无法清理 Safari 的数据"), this);
    AppAppearance::setSheet(title, QStringLiteral("color: {text}; font-size: 15px; font-weight: bold;"));
    auto* text = new QLabel(
        QStringLiteral("本程序没有写入 Safari "
                       "文件夹的权限。请在系统设置的“完全磁盘访问权限”中允许本程序，然后重新清理。"),
        this);
    text->setWordWrap(true);
    AppAppearance::setSheet(text, QStringLiteral("color: {secondary}; font-size: 13px;"));
    layout->addWidget(title);
    // Stretch factor 1 gives the text the spare height, so the button row stays at the bottom.
    layout->addWidget(text, 1);

    // Created without a parent; addLayout() below hands it to the outer layout, which then owns
    // it.
    auto* buttons = new QHBoxLayout;
    m_link = new QPushButton(QStringLiteral("如何设置？"), this);
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    AppAppearance::setSheet(
        m_link, QStringLiteral("QPushButton { color: {accent-text}; border: none; text-decoration: underline; }"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setFixedSize(86, 30);
    m_ok->setDefault(true);
    AppAppearance::setSheet(m_ok, QStringLiteral("QPushButton { color: {on-accent}; background: "
                                                 "{accent-fill}; border: none; border-radius: 4px; }"));
    buttons->addWidget(m_link);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // The address is looked up at each click, and an empty one makes the click do nothing.
    connect(m_link, &QPushButton::clicked, this, [] {
        const QString url = LocalizedLinks::GetUrl(QStringLiteral("OnlineHelp"));
        if (!url.isEmpty())
            platform::current().workspace().openUrl(QUrl(url));
    });
}
