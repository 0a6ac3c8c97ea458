/*
 * Asks for confirmation before a removal and reports the answer as a bool. The caller builds the
 * dialog, may switch its wording to the trash with setMovesToTrash and add a line with setSummary,
 * then blocks in runModal. It removes nothing itself; acting on true is the caller's part.
 */
#include "widgets/MarkSureDeleteWC.h"

#include "widgets/AppAppearance.h"
#include "common/RemovalSummary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MarkSureDeleteWC::MarkSureDeleteWC(QWidget* parent, const QString& message)
    : QDialog(parent), m_message(new QLabel(this)), m_summary(new QLabel(this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this)),
      m_delete(new QPushButton(QStringLiteral("删除"), this))
{
    setObjectName(QStringLiteral("MarkSureDeleteWC"));
    setWindowTitle(QStringLiteral("确认删除"));
    setModal(true);
    // The size is fixed, so a long message wraps but the dialog does not grow to hold it.
    setFixedSize(360, 150);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setAlignment(Qt::AlignCenter);
    AppAppearance::setTextTone(m_summary, AppAppearance::Tone::Secondary);
    // Hidden until setSummary gets a text, so the layout gives an empty line no room.
    m_summary->hide();
    setMessage(message.isEmpty() ? QStringLiteral("确定要删除所选项目吗？删除后将无法恢复。") : message);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    AppAppearance::setSheet(
        m_delete, QStringLiteral("QPushButton { background: {accent-fill}; color: {on-accent}; border: none;"
                                 " border-radius: 4px; padding: 5px 18px; }"));

    // The question and its count and size read as one block, centred above the buttons.
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_message);
    layout->addSpacing(4);
    layout->addWidget(m_summary);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_delete);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &QDialog::accept);
}

void MarkSureDeleteWC::setMessage(const QString& message)
{
    m_message->setText(message);
}

// Replaces a message given earlier, the constructor's included, so a custom one has to be set
// after this call.
void MarkSureDeleteWC::setMovesToTrash()
{
    setWindowTitle(QStringLiteral("确认移到回收站"));
    setMessage(RemovalSummary::trashQuestion());
    m_delete->setText(QStringLiteral("移到回收站"));
}

void MarkSureDeleteWC::setSummary(const QString& summary)
{
    m_summary->setText(summary);
    m_summary->setVisible(!summary.isEmpty());
}

bool MarkSureDeleteWC::runModal()
{
    // Escape or closing the window counts as a rejection and gives false, like the cancel button.
    return exec() == QDialog::Accepted;
}
