/*
 * Builds the closing notice of a format in its constructor, with title and text chosen by the
 * success flag and one button that accepts the dialog.
 */
#include "tools/disk/FormatEndViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FormatEndViewController::FormatEndViewController(bool succeeded, const QString& message, QWidget* parent)
    : DiskDialog(QStringLiteral("FormatEndViewController"), QSize(400, 170), parent)
{
    setWindowTitle(QStringLiteral("格式化"));
    addTitle(succeeded ? QStringLiteral("格式化完成") : QStringLiteral("格式化失败"));
    // On success message is ignored, so whatever the caller passes is not shown.
    m_message = addMessage(succeeded ? QStringLiteral("磁盘已格式化。") : message);
    body()->addStretch(1);
    m_ok = makeButton(QStringLiteral("好的"), QStringLiteral("btn_sec"), "okButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    body()->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}
