/*
 * Runs the update check and shows its outcome on one of four stacked pages. exec() calls
 * windowDidLoad(), which starts a worker thread; the worker posts its result to the application's
 * event loop, where whatIsNewVersionDiff() fills and selects a page, then emits checkFinished().
 * The worker does not touch the widgets, so they need no lock. m_checkThread is both the handle
 * the destructor waits on and the mark that a check was started.
 */
#include "app/UpdateWindowController.h"

#include "common/CommUti.h"
#include "common/StringMessage.h"
#include "platform/Platform.h"
#include "widgets/AppAppearance.h"
#include "widgets/GuiUtils.h"
#include "widgets/ImageLib.h"
#include "widgets/LoadingView.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

namespace {

constexpr int kProbeTimeoutMs = 5000;
constexpr int kDownloadTimeoutMs = 10000;
constexpr int kNotesWidth = 368;
// Narrower than the label's 368 pixels, so text tends to wrap earlier here than on screen. The
// label's font differs too, which makes the result an estimate.
constexpr int kMeasureWidth = 200;

// The note's height: its text in the 10-point system font wrapped at 200 points.
int measuredHeight(const QString& note)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(10);
    // The very tall rectangle leaves the width as the only limit, so the height returned is that
    // of the wrapped lines.
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, kMeasureWidth, 100000), Qt::TextWordWrap, note)
        .height();
}

// "Helvetica Light" where it exists, a light sans face otherwise.
QFont noteFont()
{
    QFont font(QStringLiteral("Helvetica Light"));
    font.setPixelSize(14);
    // QFontInfo describes the font actually found. Without an exact match the request is built
    // anew, which also drops the 14 pixel size, so that is set again.
    if (!QFontInfo(font).exactMatch()) {
        font = QFont();
        font.setStyleHint(QFont::SansSerif);
        font.setWeight(QFont::Light);
        font.setPixelSize(14);
    }
    return font;
}

} // namespace

UpdateWindowController::UpdateWindowController(QWidget* parent, QUrl probe)
    : QDialog(parent), m_probe(probe.isEmpty() ? CommUti::reachabilityProbeUrl() : std::move(probe))
{
    setObjectName(QStringLiteral("UpdateVersionXib"));
    setWindowTitle(QStringLiteral("检查更新"));
    setFixedSize(420, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* titleBar = new QLabel(this);
    titleBar->setFixedHeight(24);
    titleBar->setPixmap(ImageLib::pixmap(QStringLiteral("bg_title_bar"), QSize(420, 24)));
    titleBar->setScaledContents(true);
    layout->addWidget(titleBar);
    m_views = new QStackedWidget(this);
    layout->addWidget(m_views, 1);

    m_checkProgressView = makeView(QStringLiteral("正在检查更新…"), QStringLiteral("btn_sec"), &m_proClose);
    auto* progressBar = new LoadingView(m_checkProgressView);
    // The cast holds because makeView() gives its pages a QVBoxLayout. Index 1 places the
    // indicator between the message at 0 and the close button.
    static_cast<QVBoxLayout*>(m_checkProgressView->layout())
        ->insertWidget(1, progressBar, 0, Qt::AlignHCenter);
    m_noNetworkView = makeView(QStringLiteral("网络连接失败，请检查网络后再试。"), QStringLiteral("btn_sec"),
                               &m_noNetClose);
    // Found by type, so the message must stay the first QLabel on that page.
    m_noNetworkText = m_noNetworkView->findChild<QLabel*>();
    m_noUpdateView =
        makeView(QStringLiteral("您使用的已经是最新版本。"), QStringLiteral("btn_sec"), &m_noUpdateClose);

    m_haveUpdateView = new QWidget(this);
    auto* have = new QVBoxLayout(m_haveUpdateView);
    have->setContentsMargins(24, 12, 24, 16);
    m_versionLabel = new QLabel(m_haveUpdateView);
    m_versionLabel->setTextFormat(Qt::PlainText);
    QFont bold = m_versionLabel->font();
    bold.setBold(true);
    bold.setPixelSize(15);
    m_versionLabel->setFont(bold);
    m_titleLable = new QLabel(m_haveUpdateView);
    m_titleLable->setTextFormat(Qt::PlainText);
    have->addWidget(m_versionLabel);
    have->addWidget(m_titleLable);
    m_changeValueScrollView = new QScrollArea(m_haveUpdateView);
    m_changeValueScrollView->setFrameShape(QFrame::NoFrame);
    m_changeValueScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    have->addWidget(m_changeValueScrollView, 1);
    auto* buttons = new QHBoxLayout;
    auto* download = new QPushButton(QStringLiteral("立即下载"), m_haveUpdateView);
    setArtworkButton(download, QStringLiteral("btn_sec"), 13);
    download->setFixedHeight(30);
    m_haveClose = new QPushButton(QStringLiteral("关闭"), m_haveUpdateView);
    setArtworkButton(m_haveClose, QStringLiteral("btn_pri"), 13);
    m_haveClose->setFixedHeight(30);
    buttons->addStretch();
    buttons->addWidget(download);
    buttons->addWidget(m_haveClose);
    have->addLayout(buttons);
    connect(download, &QPushButton::clicked, this, &UpdateWindowController::updateClickHereAction);
    connect(m_haveClose, &QPushButton::clicked, this, &UpdateWindowController::closeWindowAction);

    // Pages are selected and recognised by pointer, so their order in the stack has no meaning.
    for (QWidget* view : {m_checkProgressView, m_noNetworkView, m_noUpdateView, m_haveUpdateView})
        m_views->addWidget(view);
    m_views->setCurrentWidget(m_checkProgressView);
}

UpdateWindowController::~UpdateWindowController()
{
    // Deleting a QThread that is still running aborts the program, so the worker is waited for
    // first. A result it has already posted finds the QPointer null and is dropped.
    if (m_checkThread) {
        m_checkThread->wait();
        delete m_checkThread;
    }
}

// The button is handed back through close, which must not be null. The message takes the spare
// height, which keeps the button at the bottom.
QWidget* UpdateWindowController::makeView(const QString& text, const QString& closeImage, QPushButton** close)
{
    auto* view = new QWidget(this);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(24, 24, 24, 16);
    auto* label = new QLabel(text, view);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    *close = new QPushButton(QStringLiteral("关闭"), view);
    (*close)->setFixedHeight(30);
    setArtworkButton(*close, closeImage, 13);
    layout->addWidget(*close, 0, Qt::AlignRight);
    connect(*close, &QPushButton::clicked, this, &UpdateWindowController::closeWindowAction);
    return view;
}

void UpdateWindowController::windowDidLoad()
{
    // The pointer stays set after the thread ends, so reopening the window does not check again,
    // not even after a failed check.
    if (m_checkThread)
        return;
    ++m_checksStarted;
    // What the worker needs is read here on the UI thread and captured by value, so the worker
    // does not reach into the window.
    const QUrl probe = m_probe;
    const QUrl document(LocalizedLinks::GetUrl(QStringLiteral("IniURL")));
    const qint64 installed = VersionCheck::buildNumber(StringMessage::value(QStringLiteral("VersionCheck")));
    QPointer<UpdateWindowController> self(this);
    m_checkThread = QThread::create([self, probe, document, installed] {
        VersionCheck::Result result;
        // The download is tried only once the probe has succeeded, which keeps a missing network
        // apart from an unreadable document.
        if (!CommUti::isCanBeUseNetWork(probe, kProbeTimeoutMs))
            result.state = VersionCheck::Result::State::NoNetwork;
        else
            result = VersionCheck::whatIsNewVersionDiff(installed,
                                                        VersionCheck::download(document, kDownloadTimeoutMs));
        // Posted to the application object because the window may be gone when the call is
        // delivered. self is tested on the UI thread, where the window is also destroyed, so it
        // cannot vanish between the test and the call.
        QMetaObject::invokeMethod(
            qApp,
            [self, result] {
                if (self)
                    self->whatIsNewVersionDiff(result);
            },
            Qt::QueuedConnection);
    });
    m_checkThread->start();
}

UpdateWindowController::View UpdateWindowController::shownView() const
{
    const QWidget* shown = m_views->currentWidget();
    if (shown == m_noNetworkView)
        return View::NoNetwork;
    if (shown == m_noUpdateView)
        return View::NoUpdate;
    if (shown == m_haveUpdateView)
        return View::HaveUpdate;
    return View::Checking;
}

void UpdateWindowController::whatIsNewVersionDiff(const VersionCheck::Result& result)
{
    using State = VersionCheck::Result::State;
    if (result.state == State::NoNetwork || result.state == State::Failed) {
        // Both states share this page, so the text is set each time; otherwise the wording of an
        // earlier result could remain.
        m_noNetworkText->setText(result.state == State::NoNetwork
                                     ? QStringLiteral("网络连接失败，请检查网络后再试。")
                                     : QStringLiteral("无法获取版本信息，请稍后再试。"));
        m_views->setCurrentWidget(m_noNetworkView);
        emit checkFinished();
        return;
    }
    if (result.state == State::UpToDate) {
        m_views->setCurrentWidget(m_noUpdateView);
        emit checkFinished();
        return;
    }
    m_views->setCurrentWidget(m_haveUpdateView);
    m_versionLabel->setText(QStringLiteral("新版本%1:").arg(result.version));
    m_titleLable->setText(QStringLiteral("%1已经发布。").arg(result.version));

    // This sum uses a minimum of 30 per note and the placement below 25, so the container is at
    // least as tall as its labels. Notes measuring 16, 20 and 48 sum to 108, raised to 150; their
    // labels start at 0, 25 and 50 and end at 98.
    int total = 0;
    for (const QString& note : result.notes)
        total += qMax(30, measuredHeight(note));
    // Created without a parent: setWidget() below takes ownership and deletes the previous
    // container with its labels. The old pointers in m_noteFields must therefore be cleared.
    m_showVersionScrollView = new QWidget;
    m_showVersionScrollView->setFixedSize(kNotesWidth, qMax(150, total));
    m_noteFields.clear();
    int y = 0;
    const QFont font = noteFont();
    for (qsizetype i = 0; i < result.notes.size(); ++i) {
        const QString& note = result.notes[i];
        auto* field = new QLabel(m_showVersionScrollView);
        field->setTextFormat(Qt::PlainText); // notes from the network are never markup
        field->setWordWrap(true);
        field->setFont(font);
        AppAppearance::setSheet(field, QStringLiteral("color:{secondary}"));
        field->setAutoFillBackground(true);
        // The number goes in before the note, so a "%1" inside the note's own text is left as it
        // is.
        field->setText(QStringLiteral("%1.%2").arg(i + 1).arg(note));
        field->setToolTip(note);
        const int height = qMax(25, measuredHeight(note));
        field->setGeometry(0, y, kNotesWidth, height);
        y += height;
        m_noteFields << field;
    }
    m_changeValueScrollView->setWidget(m_showVersionScrollView);
    m_changeValueScrollView->verticalScrollBar()->setValue(0);
    // Emitted last, as on the other paths, so listeners find the page complete.
    emit checkFinished();
}

void UpdateWindowController::updateClickHereAction()
{
    const QString url = LocalizedLinks::GetUrl(QStringLiteral("UpdateURL"));
    if (!url.isEmpty())
        platform::current().workspace().openUrl(QUrl(url));
}

void UpdateWindowController::closeWindowAction()
{
    // Ends the modal loop but not a running check; its result still fills the hidden window while
    // the object exists.
    done(QDialog::Rejected);
}

int UpdateWindowController::exec()
{
    // Expects the parent to be a top-level window, whose geometry is in screen coordinates. A
    // parent at 100,100 measuring 800 by 600 has its centre at 499,399; less this window's
    // 209,149, the corner lands at 290,250.
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    windowDidLoad();
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Made transparent before it is shown, so it does not flash at full opacity. The animation
        // advances inside the modal loop started below.
        setWindowOpacity(0);
        auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
        fade->setDuration(250);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    return QDialog::exec();
}
