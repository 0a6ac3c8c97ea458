/*
 * Checks that editing keys reach a text field through the application object, first with real key
 * presses in a window and then on the bare mapping. The fixture shows a focused field holding
 * "hello" next to a competing Ctrl+A shortcut, and each test sends keys and reads the field back.
 * The last test needs no window: it asks editActionFor which action a key and its modifiers stand
 * for.
 */
#include "app/MyNSApplication.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The test binaries run on MyNSApplication, so these key presses take the real route.
class EditShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window takes ownership of the field here, so the fixture does not delete it.
        window.setCentralWidget(edit);
        // A window shortcut that would otherwise take Ctrl+A away from the field.
        auto* grab = new QAction(&window);
        grab->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        QObject::connect(grab, &QAction::triggered, [this] { ++shortcutTriggered; });
        window.addAction(grab);
        window.show();
        // Window shortcuts and focus work only in the active window; without this the competing
        // Ctrl+A could not fire and the first test would prove nothing.
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        edit->setText("hello");
    }

    QMainWindow window;
    QLineEdit* edit = new QLineEdit;
    int shortcutTriggered = 0;
};

TEST_F(EditShortcutTest, CtrlAReachesTheFieldWhateverTheShortcuts)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier, 10);
    EXPECT_EQ(edit->selectedText(), "hello");
    EXPECT_EQ(shortcutTriggered, 0);
}

TEST_F(EditShortcutTest, UndoRedoAndCapitalZ)
{
    // Puts the cursor at the end with nothing selected, so the typed Z is appended and does not
    // replace text.
    edit->end(false);
    QTest::keyClick(edit, 'Z', Qt::ShiftModifier, 10); // types a capital Z
    EXPECT_EQ(edit->text(), "helloZ");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier, 10);
    EXPECT_EQ(edit->text(), "hello");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 10);
    EXPECT_EQ(edit->text(), "helloZ");
}

TEST_F(EditShortcutTest, CutAndPaste)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier, 10);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier, 10);
    // The selection was cut, so the field is empty and the two pastes that follow give exactly two
    // copies.
    EXPECT_EQ(edit->text(), "");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier, 10);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier, 10);
    EXPECT_EQ(edit->text(), "hellohello");
}

// Shift turns undo into redo but makes Ctrl+X no action at all; the keypad modifier is ignored,
// and Alt or a missing Ctrl rules a key out.
TEST(EditShortcuts, MapKeysToActions)
{
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* action;
    } cases[] = {
        {Qt::Key_X, Qt::ControlModifier, "cut"},
        {Qt::Key_C, Qt::ControlModifier, "copy"},
        {Qt::Key_V, Qt::ControlModifier, "paste"},
        {Qt::Key_Z, Qt::ControlModifier, "undo"},
        {Qt::Key_A, Qt::ControlModifier, "selectAll"},
        {Qt::Key_A, Qt::ControlModifier | Qt::KeypadModifier, "selectAll"},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "redo"},
        {Qt::Key_Z, Qt::ShiftModifier, nullptr},
        {Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, nullptr},
        {Qt::Key_B, Qt::ControlModifier, nullptr},
        {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
    };
    for (const auto& c : cases) {
        const char* got = MyNSApplication::editActionFor(c.key, c.mods);
        // Compares the characters, not the pointers, and takes null as equal only to null, which
        // is how the "no action" rows are checked.
        EXPECT_STREQ(got, c.action) << c.key;
    }
}

} // namespace
