/*
 * Builds a fixed-size modal dialog with an icon, a note and two buttons, and reports the choice.
 * The delegate and the names are to be set before it opens: the note starts empty, and the
 * delegate is looked up only when the button is clicked. Either choice ends in QDialog's finished
 * signal, which the owner can wait for.
 */
#include "tools/browser/CloseBrowerWindowController.h"

#include "widgets/AppAppearance.h"
#include "widgets/ImageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CloseBrowerWindowController::CloseBrowerWindowController(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CloseBrowerWindowController"));
    setWindowTitle(QStringLiteral("关闭浏览器"));
    setModal(true);
    setFixedSize(400, 170);
    AppAppearance::setSheet(this, QStringLiteral("QDialog { background: {surface}; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    auto* row = new QHBoxLayout;
    auto* icon = new ImageView(QStringLiteral("internet"), this);
    icon->setFixedSize(48, 48);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(14);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("浏览器正在运行"), this);
    AppAppearance::setSheet(title, QStringLiteral("color: {text}; font-size: 15px; font-weight: bold;"));
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("noteLabel"));
    // The window cannot grow, so a long list of names has to wrap.
    m_note->setWordWrap(true);
    AppAppearance::setSheet(m_note, QStringLiteral("color: {secondary}; font-size: 13px;"));
    texts->addWidget(title);
    texts->addWidget(m_note);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    layout->addLayout(row, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    for (QPushButton* b : {m_cancel, m_close}) {
        b->setFixedSize(86, 30);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    // Enter presses this button unless the other one has the focus.
    m_close->setDefault(true);
    AppAppearance::setSheet(
        m_close,
        QStringLiteral(
            "QPushButton { color: {on-accent}; background: {accent-fill}; border: none; border-radius: 4px; }"
            "QPushButton:pressed { background: {accent-pressed}; }"));
    AppAppearance::setSheet(
        m_cancel,
        QStringLiteral("QPushButton { color: {secondary}; background: {surface}; border: 1px solid {line};"
                       " border-radius: 4px; } QPushButton:pressed { background: {pressed}; }"));
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_close, &QPushButton::clicked, this, [this] {
        // The delegate is told before accept(), because accept() emits finished and a handler of
        // that signal may already read what the delegate recorded. Without a delegate the dialog
        // just accepts.
        if (m_delegate)
            m_delegate->closeBrowerButtonAction();
        accept();
    });
}

void CloseBrowerWindowController::setBrowserNames(const QString& names)
{
    // Names "A,B" give "请关闭A,B浏览器，重新开始！"; each call replaces the previous note.
    m_note->setText(QStringLiteral("请关闭%1浏览器，重新开始！").arg(names));
}
