/*
 * Shows first aid's output as a growing list above a progress bar. The caller feeds it through
 * addText() and setProgress(); the done button stays disabled until setProgress(kEnd), so that
 * call has to come even when the run fails.
 */
#include "tools/disk/ShowAidViewControllrt.h"

#include "base/Log.h"
#include "widgets/AppAppearance.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Shared by the list and rowHeight(), so rows are measured in the font set on the list.
QFont outputFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(12);
    return f;
}
} // namespace

ShowAidViewControllrt::ShowAidViewControllrt(const QString& volumeName, QWidget* parent)
    : DiskDialog(QStringLiteral("ShowAidViewControllrt"), QSize(520, 400), parent),
      m_list(new QListWidget(this)), m_progress(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("急救"));
    addTitle(QStringLiteral("正在“%1”上运行急救…").arg(volumeName));
    m_list->setObjectName(QStringLiteral("outputList"));
    m_list->setFont(outputFont());
    m_list->setWordWrap(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    AppAppearance::setSheet(
        m_list, QStringLiteral("QListWidget{border:1px solid {line};background:{panel};color:{text}}"));
    body()->addWidget(m_list, 1);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    AppAppearance::setSheet(
        m_progress, QStringLiteral("QProgressBar{background:{track};border:none;border-radius:3px}"
                                   "QProgressBar::chunk{background:{accent-fill};border-radius:3px}"));
    m_progress->setValue(1);
    body()->addWidget(m_progress);
    m_done = makeButton(QStringLiteral("完成"), QStringLiteral("btn_pri"), "doneButton");
    m_done->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_done);
    body()->addLayout(buttons);
    connect(m_done, &QPushButton::clicked, this, [this] {
        accept();
        emit closeShowAidWindow();
    });
}

// Corrects the wrapped height in two places: 15 becomes 20 and 31 to 35 become 36, while 30 and 36
// stay as they are. The rectangle is so tall that only the width of 450 limits the text.
int ShowAidViewControllrt::rowHeight(const QString& text)
{
    const int h =
        QFontMetrics(outputFont()).boundingRect(QRect(0, 0, 450, 1 << 20), Qt::TextWordWrap, text).height();
    if (h > 30 && h < 36)
        return 36;
    return std::max(h, 20);
}

// Drops one newline only: a text ending in two keeps a blank last line, and a lone newline becomes
// an empty row.
void ShowAidViewControllrt::addText(QString text)
{
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    auto* item = new QListWidgetItem(text, m_list);
    item->setSizeHint(QSize(450, rowHeight(text)));
    m_list->scrollToBottom();
}

void ShowAidViewControllrt::setProgress(int value)
{
    // Tested first, because 101 would otherwise be capped at 99. Below it, 3 shows 15 and 20
    // already shows 99, since 5 * 20 = 100 is over the cap.
    if (value == kEnd) {
        m_progress->setValue(100);
        m_done->setEnabled(true);
        return;
    }
    const double shown = std::min(5.0 * value, 99.0);
    blog("---%f", shown);
    m_progress->setValue(int(shown));
}
