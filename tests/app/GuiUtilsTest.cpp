/*
 * Checks the small drawing helpers, the lookup of artwork by name and Qt's own texts in Chinese.
 * The helpers are called with made-up input and judged by single pixels or components; the artwork
 * and translation tests depend on what is built into or installed with the program.
 */
#include "widgets/GuiUtils.h"
#include "widgets/ImageLib.h"

#include "app/QtChinese.h"
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

TEST(GuiUtils, GetColorScalesTheComponents)
{
    const QColor c = getColor(78, 187, 71, 0.5);
    EXPECT_EQ(c.red(), 78);
    EXPECT_EQ(c.green(), 187);
    EXPECT_EQ(c.blue(), 71);
    // Alpha is stored as an integer, so 0.5 does not come back exactly.
    EXPECT_NEAR(c.alphaF(), 0.5, 0.01);
}

TEST(GuiUtils, BigImageIsA120SquareMirroredOnRequest)
{
    QImage src(10, 4, QImage::Format_ARGB32);
    src.fill(Qt::white);
    for (int y = 0; y < 4; ++y)
        src.setPixel(0, y, qRgb(255, 0, 0)); // a red left edge
    // The same source both ways: the red column must be at x 0 in the plain image and at x 119 in
    // the mirrored one.
    const QImage plain = get120X120BigImage(src, false, 0.3);
    const QImage flipped = get120X120BigImage(src, true, 0.3);
    EXPECT_EQ(plain.size(), QSize(120, 120));
    EXPECT_EQ(flipped.size(), QSize(120, 120));
    EXPECT_EQ(qRed(plain.pixel(0, 60)), 255);
    // Limits instead of exact values, since scaling may blend the red (green 0) with the white
    // beside it (green 255).
    EXPECT_LT(qGreen(plain.pixel(0, 60)), 80);
    EXPECT_LT(qGreen(flipped.pixel(119, 60)), 80);
    EXPECT_GT(qGreen(flipped.pixel(0, 60)), 200);
    // A null image gives a null image, not an empty square.
    EXPECT_TRUE(get120X120BigImage(QImage(), false, 0).isNull());
}

TEST(ImageLib, NamesWithScaleAndExtensionFindTheSameArtwork)
{
    // The "@2x" and the extension are dropped before the lookup, so old names lead to the same
    // vector file.
    EXPECT_EQ(ImageLib::resourcePath("ic_junk@2x.png"), ":/images/ic_junk.svg");
    EXPECT_EQ(ImageLib::resourcePath("checkbox-checked"), ":/images/checkbox-checked.svg");
    for (const char* name : {"ic_junk@2x.png", "icon_junk_cleaner@2x.png", "ic_swtich@2x.png", "menuBar",
                             "bg_top", "bg_title_bar", "checkbox-unsel", "checkbox-halfchecked",
                             "checkbox-checked", "checkbox-unsel-disable"}) {
        EXPECT_TRUE(ImageLib::exists(name)) << name;
        EXPECT_FALSE(ImageLib::pixmap(name, {16, 16}).isNull()) << name;
    }
    // An unknown name gives a null pixmap, which callers can test for.
    EXPECT_TRUE(ImageLib::pixmap("no-such-image", {16, 16}).isNull());
}

} // namespace

TEST(QtChinese, QtsOwnTextsAreSimplifiedChinese)
{
    QTranslator* translator = installQtChineseTranslations();
    if (!translator)
        GTEST_SKIP() << "Qt's Simplified-Chinese translations are not installed";
    // Built after the translator is installed, because the buttons take their texts when they are
    // created.
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));
    // The file dialog's type column.
    QTemporaryDir dir;
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(dir.path())), QStringLiteral("文件夹"));
    // The root folder counts as a drive, not as a folder.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QStringLiteral("/"))), QStringLiteral("驱动器"));
    // Removed again so that later tests in this process see Qt's untranslated texts; the caller
    // owns the translator and deletes it.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
