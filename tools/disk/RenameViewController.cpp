/*
 * Asks for a new volume name and hands it on; the renaming is left to the receiver of the signal.
 * The text is not checked here, so an empty or unchanged name is emitted as well.
 */
#include "tools/disk/RenameViewController.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RenameViewController::RenameViewController(const QString& volumeName, QWidget* parent)
    : DiskDialog(QStringLiteral("RenameViewController"), QSize(400, 170), parent),
      m_name(new QLineEdit(volumeName, this))
{
    setWindowTitle(QStringLiteral("重命名"));
    addTitle(QStringLiteral("重命名磁盘"));
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setFixedHeight(30);
    m_name->selectAll();
    body()->addWidget(m_name);
    body()->addStretch(1);
    m_cancel = makeButton(QStringLiteral("取消"), QStringLiteral("btn_sec"), "cancelButton");
    m_continue = makeButton(QStringLiteral("继续"), QStringLiteral("btn_pri"), "continueButton");
    m_continue->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_continue);
    body()->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The signal goes out before accept(), so a directly connected slot runs while the dialog is
    // still open.
    connect(m_continue, &QPushButton::clicked, this, [this] {
        emit makeSureToChangeName(m_name->text());
        accept();
    });
}
