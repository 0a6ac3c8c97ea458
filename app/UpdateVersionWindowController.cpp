/*
 * Shows the version compiled into the program and the build number stored under VersionCheck,
 * without any network request of its own.
 */
#include "app/UpdateVersionWindowController.h"

#include "app/StringMessage.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UpdateVersionWindowController::UpdateVersionWindowController(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UpdateVersionXib"));
    setWindowTitle(QStringLiteral("检查更新"));
    setFixedSize(380, 160);
    auto* layout = new QVBoxLayout(this);
    // toInt() gives 0 for a value that is missing or not a number, and the text then says build 0.
    const int build = StringMessage::value(QStringLiteral("VersionCheck")).toInt();
    auto* text = new QLabel(QStringLiteral("当前版本 %1（build %2）。\n在线检查更新即将推出。")
                                .arg(QStringLiteral(BRINDLE_VERSION))
                                .arg(build),
                            this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // Close has the reject role in a button box, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
