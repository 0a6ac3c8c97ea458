// The trash preference as the user meets it: the About window's check box, and the confirmation
// it changes.

#include "app/TCPreferenceWindowController.h"
#include "common/TrashPreference.h"
#include "tests/support/FakePlatform.h"
#include "widgets/MarkSureDeleteWC.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(TrashPreferenceTest, TheCheckBoxIsOffByDefaultAndStoresTheChoiceAtOnce)
{
    const fake::Installed platform = fake::installPlatform();
    {
        // The inner scope destroys this window before the next one is built, so the second can
        // show the tick only by reading the stored preference.
        TCPreferenceWindowController window;
        ASSERT_EQ(window.trashCheckBox()->text(), "删除的文件移到回收站");
        EXPECT_FALSE(window.trashCheckBox()->isChecked());
        EXPECT_FALSE(TrashPreference::isOn());
        window.trashCheckBox()->click();
        EXPECT_TRUE(TrashPreference::isOn());
        // Looks in the fake defaults directly while the window is still open, which shows that the
        // click itself stores the value.
        EXPECT_EQ(platform.defaults->value(TrashPreference::key()), QVariant(true));
    }
    TCPreferenceWindowController again;
    EXPECT_TRUE(again.trashCheckBox()->isChecked());
    again.trashCheckBox()->click();
    EXPECT_FALSE(TrashPreference::isOn());
}

TEST(TrashPreferenceTest, TheConfirmationNamesTheTrash)
{
    MarkSureDeleteWC window;
    // The dialog is never shown: the wording has to be complete as soon as this call returns.
    window.setMovesToTrash();
    EXPECT_EQ(window.deleteButton()->text(), "移到回收站");
    EXPECT_EQ(window.windowTitle(), "确认移到回收站");
    EXPECT_EQ(window.findChildren<QLabel*>().first()->text(), "确定要将所选项目移到回收站吗？之后可以从回收站恢复。");
}

} // namespace
