/*
 * Puts the question about first aid and turns the chosen button into a signal; it runs nothing
 * itself. Cancelling rejects the dialog and emits neither signal.
 */
#include "tools/disk/FristAidViewController.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

FristAidViewController::FristAidViewController(const QString& volumeName, QWidget* parent)
    : DiskDialog(QStringLiteral("FristAidViewController"), QSize(440, 180), parent)
{
    setWindowTitle(QStringLiteral("急救"));
    addTitle(QStringLiteral("在“%1”上运行急救？").arg(volumeName));
    addMessage(QStringLiteral("急救会检查磁盘上的文件系统错误，“运行”还会修复发现的错误。"));
    body()->addStretch(1);
    m_cancel = makeButton(QStringLiteral("取消"), QStringLiteral("btn_sec"), "cancelButton");
    m_verify = makeButton(QStringLiteral("验证"), QStringLiteral("btn_sec"), "verifyButton");
    m_run = makeButton(QStringLiteral("运行"), QStringLiteral("btn_pri"), "runButton");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_verify);
    buttons->addWidget(m_run);
    body()->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Verify and run both end in accept(), so the dialog's result code cannot tell them apart;
    // callers must connect to the signals. A directly connected slot finds the dialog already
    // closed.
    connect(m_verify, &QPushButton::clicked, this, [this] {
        accept();
        emit checkDiskAction();
    });
    connect(m_run, &QPushButton::clicked, this, [this] {
        accept();
        emit repairDiskAction();
    });
}
