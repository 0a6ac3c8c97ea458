// The buttons' looks drawn by the app's style match, pixel for pixel and in size, the style sheets
// they replace, in every state and in both looks.

#include "widgets/AppAppearance.h"
#include "widgets/AppStyle.h"
#include "widgets/ImageLib.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One button to draw twice, once by its style sheet and once by its look; make() reads the other
// fields for both copies, so the two differ only in how they are dressed. The table fills these
// fields by position, so a field put in the middle would shift the values of every entry that sets
// later ones.
struct Case {
    ButtonLook look;
    // Holds {names} such as {accent-fill} or {art:btn_sec}, which are not style sheet syntax; it
    // has to go through AppAppearance::setSheet, not straight into setStyleSheet.
    const char* sheet; // what the look replaces
    const char* text;
    // Also lets the case take part in the states that need a checkable button.
    bool checkable = false;
    // Artwork name for ImageLib::icon; null leaves the button without an icon.
    const char* icon = nullptr;
    bool menu = false;
    // Plain artwork name without a state suffix; null for looks that draw no artwork.
    const char* art = nullptr;
    // Set on the font of both copies, so it has to agree with a font-size in the sheet: the
    // btn_format case says 12px there and 12 here. Otherwise the two texts differ in size.
    int pixelSize = 13;
    // Left out, it is the default QSize of -1 by -1, which isValid() refuses, and the test derives
    // a size from the sheet's hint.
    QSize fixed{}; // as the screen sets it, or the size it asks for
};

// A look appears twice where one sample is not enough: OutlineMenu with a short and a longer text,
// Artwork with two pictures of different size and font. Cases are independent of each other, so
// their order does not matter.
const Case kCases[] = {
    {ButtonLook::Primary,
     "QPushButton { background: {accent-fill}; color: {on-accent}; border: 2px solid {accent-fill};"
     " border-radius: 6px; padding: 0 18px; }"
     "QPushButton:hover { background: {accent-hover}; border-color: {accent-hover}; }"
     "QPushButton:pressed { background: {accent-pressed}; border-color: {accent-pressed}; }"
     "QPushButton:focus { border-color: {focus}; }"
     "QPushButton:disabled { background: {accent-off}; border-color: {accent-off}; color: {on-accent-off}; }",
     "清理"},
    {ButtonLook::Secondary,
     "QPushButton { background: palette(base); color: palette(text);"
     " border: 1px solid palette(mid); border-radius: 4px; padding: 0 14px; }"
     "QPushButton:hover { border-color: {accent}; color: {accent-text}; }"
     "QPushButton:focus { border: 2px solid {focus}; }"
     "QPushButton:disabled { color: {faint}; }",
     "更换"},
    {ButtonLook::Back,
     "QPushButton { background: transparent; color: palette(text); border: 1px solid transparent;"
     " border-radius: 4px; padding: 0 10px 0 2px; }"
     "QPushButton:hover { color: {accent-text}; }"
     "QPushButton:focus { border-color: {focus}; }",
     "返回", false, "btn_back"},
    {ButtonLook::Bare, "QPushButton { border: none; background: transparent; }", "", false, "btn_refresh"},
    {ButtonLook::Outline,
     "QPushButton { background: {surface}; color: {secondary}; border: 1px solid {line};"
     " border-radius: 4px; padding: 6px 18px; } QPushButton:disabled { color: {faint}; }",
     "重新搜索"},
    {ButtonLook::OutlineMenu,
     "QPushButton { background: {surface}; color: {secondary}; border: 1px solid {line};"
     " border-radius: 4px; padding: 6px 28px 6px 18px; } QPushButton:disabled { color: {faint}; }"
     " QPushButton::menu-indicator { subcontrol-origin: padding; subcontrol-position: right center; right: "
     "10px; }",
     "保留…", false, nullptr, true},
    {ButtonLook::OutlineMenu,
     "QPushButton { background: {surface}; color: {secondary}; border: 1px solid {line};"
     " border-radius: 4px; padding: 6px 28px 6px 18px; } QPushButton:disabled { color: {faint}; }"
     " QPushButton::menu-indicator { subcontrol-origin: padding; subcontrol-position: right center; right: "
     "10px; }",
     "替换为链接", false, nullptr, true},
    {ButtonLook::OutlineSmall,
     "QPushButton { background: {surface}; color: {secondary}; border: 1px solid {line};"
     " border-radius: 4px; padding: 5px 18px; } QPushButton:pressed { background: {pressed}; }"
     " QPushButton:disabled { color: {faint}; }",
     "停止"},
    {ButtonLook::Pill,
     "QPushButton { color: {secondary}; background: {surface}; border: 1px solid {line}; border-radius: "
     "15px; }"
     "QPushButton:hover { border-color: {accent}; color: {accent-text}; }"
     "QPushButton:pressed { background: {pressed}; }",
     "查看详情"},
    {ButtonLook::Segment,
     "QPushButton { background: {surface}; color: {secondary}; border: 1px solid {line}; padding: 4px 12px; }"
     " QPushButton:checked { background: {accent-fill}; color: {on-accent}; border-color: {accent}; }"
     " QPushButton:disabled { color: {faint}; }"
     " QPushButton:checked:disabled { background: {accent-off}; color: {on-accent-off}; border-color: "
     "{accent-off}; }",
     "图片", true},
    {ButtonLook::AccentSegment,
     "QPushButton { border: 1px solid {accent}; color: {accent-text}; background: {surface}; padding: 4px "
     "18px; }"
     " QPushButton:checked { background: {accent-fill}; color: {on-accent}; }"
     " QPushButton:disabled { border-color: {line}; color: {faint}; }"
     " QPushButton:checked:disabled { background: {accent-off}; border-color: {accent-off}; color: "
     "{on-accent-off}; }",
     "全部", true},
    {ButtonLook::SwitchStart,
     "QPushButton { background: {surface}; color: {secondary}; border: 1px solid {line}; padding: 2px 10px;"
     " border-top-left-radius: 4px; border-bottom-left-radius: 4px; }"
     " QPushButton:checked { background: {accent-fill}; color: {on-accent}; border-color: {accent-fill}; }"
     " QPushButton:disabled { color: {faint}; }"
     " QPushButton:checked:disabled { background: {accent-off}; color: {on-accent-off}; border-color: "
     "{accent-off}; }",
     "文件大小", true},
    {ButtonLook::SwitchEnd,
     "QPushButton { background: {surface}; color: {secondary}; border: 1px solid {line}; padding: 2px 10px;"
     " border-top-right-radius: 4px; border-bottom-right-radius: 4px; }"
     " QPushButton:checked { background: {accent-fill}; color: {on-accent}; border-color: {accent-fill}; }"
     " QPushButton:disabled { color: {faint}; }"
     " QPushButton:checked:disabled { background: {accent-off}; color: {on-accent-off}; border-color: "
     "{accent-off}; }",
     "磁盘占用", true},
    {ButtonLook::Flat,
     "QPushButton{background:{panel};color:{text};border:none;border-radius:5px;font-size:13px}"
     "QPushButton:pressed{background:{pressed}}",
     "垃圾清理", false, nullptr, false, nullptr, 13, {122, 30}},
    {ButtonLook::FlatGreen,
     "QPushButton{background:{accent-fill};color:{on-accent};border:none;border-radius:5px;font-size:13px}"
     "QPushButton:pressed{background:{accent-pressed}}",
     "打开BrindleMac管家", false, nullptr, false, nullptr, 13, {244, 34}},
    {ButtonLook::Artwork,
     "QPushButton{border-image:url({art:btn_format});color:{text};font-size:12px;padding:0 12px}"
     "QPushButton:hover{border-image:url({art:btn_format_hover})}"
     "QPushButton:pressed{border-image:url({art:btn_format_press})}"
     "QPushButton:disabled{border-image:url({art:btn_format_disable})}QPushButton:disabled{color:{faint}}",
     "格式化",
     false,
     nullptr,
     false,
     "btn_format",
     12,
     {80, 26}},
    {ButtonLook::Artwork,
     "QPushButton{border-image:url({art:btn_sec});color:{text};font-size:13px;padding:0 12px}"
     "QPushButton:pressed{border-image:url({art:btn_sec_press})}"
     "QPushButton:disabled{border-image:url({art:btn_sec_disable})}QPushButton:disabled{color:{faint}}",
     "取消",
     false,
     nullptr,
     false,
     "btn_sec",
     13,
     {84, 30}},
    {ButtonLook::ArtworkGreen,
     "QPushButton{border-image:url({art:btn_pri});color:{on-accent};font-size:13px;padding:0 12px}"
     "QPushButton:pressed{border-image:url({art:btn_pri_press})}"
     "QPushButton:disabled{border-image:url({art:btn_pri_disable})}QPushButton:disabled{color:{on-accent-off}"
     "}",
     "格式化",
     false,
     nullptr,
     false,
     "btn_pri",
     13,
     {84, 30}},
};

// Under the pointer, as a real move puts it (a button may follow the pointer itself).
void hover(QPushButton* b)
{
    // The centre is in the button's own coordinates, so it is right for the upper and the lower
    // button alike.
    QTest::mouseMove(b, b->rect().center());
}

// One way a button can be shown. The test calls set() on a button that is already visible, placed
// and at rest, just before it is grabbed.
struct State {
    const char* name;
    // A plain function pointer: only lambdas without captures fit, so a state works from the
    // button alone.
    void (*set)(QPushButton*);
    // setChecked() does nothing on a button that is not checkable, so without this flag such a
    // case would only compare its unchecked look again.
    bool needsCheckable = false;
};

// No entry undoes what it does (down, disabled and checked all stay), which is why the test builds
// new buttons for each state.
const State kStates[] = {
    {"rest",
     [](QPushButton*) {
     }},
    {"hover",
     [](QPushButton* b) {
         hover(b);
     }},
    {"pressed",
     [](QPushButton* b) {
         hover(b);
         // Sinks the button without a press: pressed() and clicked() are not emitted, so a button
         // with a menu is drawn down but does not pop the menu up in the middle of the test.
         b->setDown(true);
     }},
    {"focus",
     [](QPushButton* b) {
         // Takes effect only in an active window, which the test waits for first.
         b->setFocus();
     }},
    {"hover+focus",
     [](QPushButton* b) {
         hover(b);
         b->setFocus();
     }},
    {"disabled",
     [](QPushButton* b) {
         b->setEnabled(false);
     }},
    {"checked", [](QPushButton* b) { b->setChecked(true); }, true},
    {"checked+hover",
     [](QPushButton* b) {
         b->setChecked(true);
         hover(b);
     },
     true},
    {"checked+disabled",
     [](QPushButton* b) {
         // Both at once select the sheets' own :checked:disabled rule, which differs from :checked
         // and :disabled taken alone; each checkable case in the table has one.
         b->setChecked(true);
         b->setEnabled(false);
     },
     true},
};

// The parameter is the look of the whole run: true for dark, false for light.
class ButtonLookTest : public ::testing::TestWithParam<bool> {
protected:
    // Applied before any button exists, so the sheets' {names} and the looks start from the same
    // colours.
    void SetUp() override { AppAppearance::apply(GetParam()); }
    // The look belongs to the whole process; left dark, it would carry over into the tests that
    // run next.
    void TearDown() override { AppAppearance::apply(false); }
};

// Builds one undressed button of a case; the caller then adds either the sheet or the look.
// Whatever is set here reaches both copies and so cannot cause a difference between them. The
// parent owns the button, and the caller sets its geometry since there is no layout.
QPushButton* make(const Case& c, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(c.text), parent);
    QFont f = b->font();
    // In pixels, not points, so that the text does not depend on the screen's resolution and
    // matches a px size in the sheet.
    f.setPixelSize(c.pixelSize);
    b->setFont(f);
    b->setCheckable(c.checkable);
    // Flat as the screens make these (a flat button draws no bevel of the platform's).
    b->setFlat(c.look == ButtonLook::Bare || c.look == ButtonLook::Flat || c.look == ButtonLook::FlatGreen);
    // The icon size is fixed as well, because the default comes from the style and the two copies
    // may be drawn by different ones.
    if (c.icon) {
        b->setIcon(ImageLib::icon(QString::fromLatin1(c.icon)));
        b->setIconSize({18, 18});
    }
    // The sheet's copy gets the name too, but its pictures come from the {art:...} entries of the
    // sheet, which name the _press and _disable variants themselves.
    if (c.art)
        AppStyle::setButtonArtwork(b, QString::fromLatin1(c.art));
    if (c.menu) {
        // Parented to the button because setMenu() does not take ownership; this way the menu goes
        // when the button does.
        auto* menu = new QMenu(b);
        menu->addAction(QStringLiteral("一"));
        b->setMenu(menu);
    }
    return b;
}

// Runs once per look over each case and each state the case allows. The sheet's button sits above
// the look's in one window, and the two are compared by size hint and then by pixels. A mismatch
// is recorded and the loop goes on, so one run lists all differences; only a window that does not
// become active ends it.
TEST_P(ButtonLookTest, DrawsAsTheStyleSheetItReplaces)
{
    for (const Case& c : kCases) {
        for (const State& s : kStates) {
            if (s.needsCheckable && !c.checkable)
                continue;
            // Names the case and state in each failure below, which would otherwise show only the
            // loop's line.
            SCOPED_TRACE(std::string(c.text) + " " + s.name);
            // New for each state, since the states are not undone; it takes both buttons with it
            // at the end of the pass.
            QWidget window;
            // Room for two rows and a free corner for the pointer: the widest fixed size, 244 by
            // 34, ends at y 74 in the second row, while the pointer rests at 395, 95.
            window.resize(400, 100);
            QPushButton* sheet = make(c, &window);
            AppAppearance::setSheet(sheet, QString::fromUtf8(c.sheet));
            QPushButton* look = make(c, &window);
            AppStyle::setButtonLook(look, c.look);
            window.show();
            window.activateWindow();
            // Focus and hover are not reliably drawn in an inactive window, so going on would
            // compare buttons that are not in the state named.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

            // Compared even where the case then fixes the size, since the hint is part of the
            // look.
            EXPECT_EQ(look->sizeHint(), sheet->sizeHint());
            // Each dimension grows on its own: a hint of 18 by 18 becomes 40 by 30, one of 90 by
            // 24 becomes 90 by 30. Both buttons get the sheet's size, so a wrong hint of the look
            // shows up above and not as a second failure in the pixels.
            const QSize size = c.fixed.isValid() ? c.fixed : sheet->sizeHint().expandedTo({40, 30});
            QImage images[2];
            QPushButton* buttons[2] = {sheet, look};
            // Rows start at y 0 and 40, so buttons up to 40 high do not overlap and neither
            // appears in the other's grab.
            for (int i = 0; i < 2; ++i)
                buttons[i]->setGeometry(QRect({0, 40 * i}, size));
            // One button at a time, because only one can have the focus or the pointer. The order
            // matters: focus, pointer and hover flag are cleared first, then the state is set,
            // then the picture is taken.
            for (int i = 0; i < 2; ++i) {
                // Qt may focus a button when the window becomes active, and the first pass may
                // leave the focus on the sheet's button; either would put a focus ring into the
                // wrong picture.
                if (QWidget* focused = QApplication::focusWidget())
                    focused->clearFocus();
                // Away from both (the pointer may start over one, unknown to it).
                QTest::mouseMove(&window, QPoint(window.width() - 5, window.height() - 5));
                // Qt draws hover from this flag, and the leave event that clears it may not have
                // come. Cleared on both buttons before set(), which raises it again where the
                // state wants hover.
                for (QPushButton* b : buttons)
                    b->setAttribute(Qt::WA_UnderMouse, false);
                s.set(buttons[i]);
                // As shown: over the window's background.
                images[i] = window.grab(buttons[i]->geometry()).toImage();
            }
            // Compares size and every pixel without tolerance, so a single differing edge pixel
            // fails.
            if (images[0] != images[1]) {
                // Both pictures share a base made of the look's number, the state and dark or
                // light, for example one ending in -hover-dark, so they lie side by side in the
                // temporary folder.
                const QString base = QDir::tempPath() + QStringLiteral("/button-look-%1-%2-%3")
                                                            .arg(int(c.look))
                                                            .arg(QString::fromLatin1(s.name))
                                                            .arg(GetParam() ? "dark" : "light");
                images[0].save(base + QStringLiteral("-sheet.png"));
                images[1].save(base + QStringLiteral("-look.png"));
                ADD_FAILURE() << "drawn unlike its sheet; see " << qPrintable(base) << "-*.png";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, ButtonLookTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Becomes the end of the test's name, where googletest accepts only
                             // letters, digits and underscores.
                             return info.param ? "Dark" : "Light";
                         });

} // namespace
