// Both looks keep every text readable: each label and button title on each tool's first page, on
// the tray panel and in the dialogs, measured on the rendered window against what is painted
// behind it, when the program starts in a look and when the desktop switches to it while it runs.

#include "app/AppDelegate.h"
#include "app/LeftViewCtl.h"
#include "app/MainWindow.h"
#include "app/TCPreferenceWindowController.h"
#include "app/ViewMan.h"
#include "monitor/StatusBarView.h"
#include "monitor/StatusView.h"
#include "tests/support/FakePlatform.h"
#include "tools/browser/APFSScanWindowController.h"
#include "tools/browser/CloseBrowerWindowController.h"
#include "tools/disk/FormatEndViewController.h"
#include "tools/disk/FristAidViewController.h"
#include "tools/disk/MakeSureFormatViewController.h"
#include "tools/junk/FullDiskAccessViewController.h"
#include "tools/largefiles/ProgressWindowController.h"
#include "tools/shredder/NTFSWindowController.h"
#include "tools/shredder/ShredProgressWindowController.h"
#include "tools/uninstall/UninstallProgressWindowController.h"
#include "widgets/AppAppearance.h"
#include "widgets/ImageLib.h"
#include "widgets/MarkSureDeleteWC.h"
#include "widgets/ModuleController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Brightness as the eye weighs it, from 0 for black to 1 for white. Each channel is first made
// linear, then weighted, green most and blue least; the weights add up to 1. Alpha is ignored.
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The order of the colours does not matter: the brighter one is always on top. The result runs
// from 1 for equal colours to 21 for black and white, (1 + 0.05) / (0 + 0.05); the 0.05 also keeps
// black from dividing by zero.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text as drawn in the area: the area's most common colour is what lies
// behind the text, and the pixel farthest from it is the text's own colour (its edges are only
// blended towards the background).
double shownContrast(const QImage& shot, const QRect& area)
{
    // Pixels per colour, with alpha forced to opaque so that one colour cannot be counted under
    // two keys. The area must lie inside the picture, which readings() sees to.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xFF000000];
    QRgb background = 0;
    // Below any real count, so the first colour is always taken.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    // The value of an area with a single colour: text that cannot be told from its background
    // scores 1 and fails.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(it.key(), background));
    return best;
}

// What a widget shows as text: labels and buttons only, anything else gives an empty string and is
// passed over by readings(). A label that holds just a picture has no text either.
QString textOf(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    return {};
}

// Each label or button with something to read that is on screen in root, with its contrast.
struct Reading {
    // Class, text and a note when disabled, used to name the widget in a failure.
    QString what;
    double contrast;
};
// Takes one picture of the whole root and measures each text in it, so a widget is judged with
// whatever its parents paint behind it. Disabled widgets are measured too.
QList<Reading> readings(QWidget* root)
{
    constexpr int kEdge = 3;
    // One format without alpha, so that pixels compare as plain colours.
    const QImage shot = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<Reading> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString text = textOf(w).trimmed();
        // Asks about visibility up to root only, which leaves out the hidden pages of a stack.
        if (text.isEmpty() || !w->isVisibleTo(root))
            continue;
        // The part not cut off by a scroll area or a parent; measuring the whole widget would read
        // pixels that belong to something else.
        const QRect visible = w->visibleRegion().boundingRect();
        // Inside the edges: a rounded corner or a border would show what lies around the widget.
        const QRect area = QRect(w->mapTo(root, visible.topLeft()), visible.size())
                               .adjusted(kEdge, kEdge, -kEdge, -kEdge)
                               .intersected(shot.rect());
        // After the edges are taken off, a label 9 pixels high has 3 left and is skipped; one 10
        // high has 4 and is measured.
        if (area.width() < 4 || area.height() < 4)
            continue;
        out.append({QStringLiteral("%1 \"%2\"%3")
                        .arg(QLatin1String(w->metaObject()->className()), text.left(40),
                             w->isEnabled() ? QString() : QStringLiteral(" (disabled)")),
                    shownContrast(shot, area)});
    }
    return out;
}

// The look the program shows, and whether the desktop switched to it while the program ran.
struct Look {
    // Also the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool dark;
    // If true, SetUp() starts in the opposite look and changes over afterwards.
    bool switchedLive;
};
// Found by googletest through the type's namespace; without it a failure would print the bytes of
// the struct.
void PrintTo(const Look& look, std::ostream* out)
{
    *out << look.name;
}

// Starts the whole program on the fake platform in the look of the parameter, so each test finds a
// running delegate.
class LookContrast : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override
    {
        // The shared view manager outlives a test, so the last one is dropped before a new
        // delegate is set up.
        ViewMan::resetShared();
        fakes = fake::installPlatform();
        const Look look = GetParam();
        const QString style = look.dark ? QStringLiteral("Dark") : QString();
        const QString other = look.dark ? QString() : QStringLiteral("Dark");
        // The style has to be in place before the delegate starts; an empty string stands for
        // light.
        fakes.system->style = look.switchedLive ? other : style;
        delegate = std::make_unique<AppDelegate>();
        delegate->awakeFromNib();
        delegate->applicationDidFinishLaunching();
        if (look.switchedLive) {
            fakes.system->style = style;
            // The fake sends no notification of its own, so the delegate is told here.
            delegate->darkModeChanged();
        }
        // In the wrong look the texts could still be readable and the tests would pass without
        // checking anything; a failure here keeps the test body from running.
        ASSERT_EQ(AppAppearance::isDark(), look.dark);
    }
    void TearDown() override
    {
        // The windows go first, so the change back to light does not have to restyle them.
        delegate.reset();
        AppAppearance::apply(false);
    }

    // Declared before the delegate, so it is destroyed after it.
    fake::Installed fakes{};
    std::unique_ptr<AppDelegate> delegate;
};

// One floor for all texts, disabled ones included. On white, a text passes up to a luminance of
// 0.30: 1.05 / 0.35 is 3.
constexpr double kMinimumContrast = 3.0;

TEST_P(LookContrast, EveryToolsTextStandsOutFromItsBackground)
{
    MainWindow* window = delegate->window();
    window->show();
    for (int id = 0; id < 10; ++id) {
        // Selects the row in the list at the left as well as the page, since both are in the
        // window and get measured.
        delegate->leftViewCtl()->setSelectCellWithID(id);
        ViewMan::returnViewMan()->showView(id);
        QApplication::processEvents();
        // Guards against a page that shows nothing, which would pass the loop without a single
        // comparison.
        int checked = 0;
        for (const Reading& r : readings(window)) {
            ++checked;
            EXPECT_GE(r.contrast, kMinimumContrast) << "tool " << id << ": " << r.what.toStdString();
        }
        EXPECT_GT(checked, 0) << "tool " << id << " shows no text";
    }
}

TEST_P(LookContrast, TheTrayPanelsTextStandsOutFromItsBackground)
{
    delegate->statusBarView()->clicked();
    QApplication::processEvents();
    QWidget* panel = delegate->statusBarView()->statusView();
    // Texts of a hidden panel are no evidence, so the test stops here if the click did not open
    // it.
    ASSERT_TRUE(panel->isVisible());
    for (const Reading& r : readings(panel))
        EXPECT_GE(r.contrast, kMinimumContrast) << r.what.toStdString();
}

TEST_P(LookContrast, TheDialogsTextStandsOutFromItsBackground)
{
    // Functions, not finished dialogs: each one is built inside the loop, after SetUp() has set
    // the look, and is gone before the next.
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } dialogs[] = {
        {"removal confirmation",
         [] {
             return new MarkSureDeleteWC(nullptr, QStringLiteral("删除所选项目？"));
         }},
        {"close the browsers",
         [] {
             return new CloseBrowerWindowController;
         }},
        {"file system scan",
         [] {
             return new APFSScanWindowController;
         }},
        {"full disk access",
         [] {
             return new FullDiskAccessViewController;
         }},
        {"read-only disk",
         [] {
             return new NTFSWindowController;
         }},
        {"about",
         [] {
             return new TCPreferenceWindowController;
         }},
        {"erase",
         [] {
             return new ShredProgressWindowController;
         }},
        {"uninstall progress",
         [] {
             return new UninstallProgressWindowController;
         }},
        {"large files progress",
         [] {
             return new ProgressWindowController;
         }},
        {"format",
         [] {
             return new MakeSureFormatViewController(QStringLiteral("数据"), QStringLiteral("ExFAT"), nullptr);
         }},
        {"format, the type fixed",
         [] {
             return new MakeSureFormatViewController(QStringLiteral("数据"), QStringLiteral("APFS"), nullptr);
         }},
        {"first aid",
         [] {
             return new FristAidViewController(QStringLiteral("数据"), nullptr);
         }},
        {"format result",
         [] {
             return new FormatEndViewController(false, QStringLiteral("无法卸载"), nullptr);
         }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        // The dialogs have no parent, so they are deleted here at the end of each pass.
        std::unique_ptr<QWidget> dialog(d.make());
        dialog->show();
        QApplication::processEvents();
        for (const Reading& r : readings(dialog.get()))
            EXPECT_GE(r.contrast, kMinimumContrast) << r.what.toStdString();
    }
}

TEST(LookArtwork, AnIconMadeBeforeTheSwitchShowsItsDarkVariant)
{
    // An icon made once (as lists keep their check boxes) draws the current look's artwork.
    const QIcon icon = ImageLib::icon(QStringLiteral("checkbox-unsel"));
    // The icon above exists before either look is applied, so a picture fixed at creation would be
    // the same both times.
    AppAppearance::apply(false);
    const QImage light = icon.pixmap(16, 16).toImage();
    AppAppearance::apply(true);
    const QImage dark = icon.pixmap(16, 16).toImage();
    EXPECT_NE(light, dark);
    EXPECT_EQ(dark, ImageLib::pixmap(QStringLiteral("checkbox-unsel_dark"), {16, 16}).toImage());
}

// A label whose sheet only sets a tone takes it in its palette, follows the look, and gives it up
// for a sheet that says more; anything else keeps its style sheet.
TEST(LookArtwork, AColourOnlySheetOfALabelIsItsTextTone)
{
    // Starts from light, because the colour values expected below differ between the looks.
    AppAppearance::apply(false);
    QLabel label;
    QPushButton button;
    AppAppearance::setSheet(&label, QStringLiteral("color: {danger};"));
    AppAppearance::setSheet(&button, QStringLiteral("color: {danger};"));
    EXPECT_TRUE(label.styleSheet().isEmpty());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0xD0021B));
    EXPECT_FALSE(button.styleSheet().isEmpty());

    // No setSheet() this time: the tone is kept by name and worked out again when the look
    // changes.
    AppAppearance::apply(true);
    EXPECT_TRUE(label.styleSheet().isEmpty());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0xF0685C));

    // The font size is more than a tone, so the text becomes a real style sheet with the name
    // replaced by the current look's colour.
    AppAppearance::setSheet(&label, QStringLiteral("color: {danger}; font-size: 13px;"));
    EXPECT_EQ(label.styleSheet(), QStringLiteral("color: #f0685c; font-size: 13px;"));
    AppAppearance::apply(false);
    EXPECT_EQ(label.styleSheet(), QStringLiteral("color: #d0021b; font-size: 13px;"));
    // Back to a tone only: the style sheet must be emptied, or its old colour would win over the
    // palette.
    AppAppearance::setSheet(&label, QStringLiteral("color: {accent};"));
    EXPECT_TRUE(label.styleSheet().isEmpty());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0x4EBB47));
}

// Both looks, each reached at the start and by a switch, since a widget may be right in one way
// and keep old colours in the other.
INSTANTIATE_TEST_SUITE_P(Looks, LookContrast,
                         ::testing::Values(Look{"StartedLight", false, false}, Look{"StartedDark", true, false},
                                           Look{"SwitchedToDark", true, true},
                                           Look{"SwitchedToLight", false, true}),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

} // namespace
