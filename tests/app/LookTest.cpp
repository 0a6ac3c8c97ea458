// The shared look and keys of the screens: list keys, selection artwork, header alignment, the
// desktop's dark preference and icon theme.

#include "app/AppDelegate.h"
#include "app/ViewMan.h"
#include "tests/support/FakePlatform.h"
#include "widgets/AlignedHeader.h"
#include "widgets/AppAppearance.h"
#include "widgets/DesktopIcons.h"
#include "widgets/FolderChooser.h"
#include "widgets/ImageLib.h"
#include "widgets/ListItemDelegate.h"
#include "widgets/ListKeys.h"
#include "widgets/ListTable.h"
#include "widgets/MarkSureDeleteWC.h"
#include "widgets/SelectAllButton.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A list of two files with a check column, ticked by clicks on it, and a removal button that
// counts how often it would ask.
struct TickList {
    // Declared before the table and so destroyed after it: the view only points at its model and
    // does not own it.
    QStandardItemModel model{0, 2};
    QTableView table;
    QPushButton remove{QStringLiteral("删除")};
    QList<int> ticked;
    int asked = 0;

    // Builds a row per file with an empty check item in column 0 and the path in column 1, both as
    // text and under OpenPathRole. The keys are never handled here: the two connections only
    // record what the view and the button emit, so a test sees whether a key went through the
    // ordinary click signals.
    TickList()
    {
        for (const char* name : {"/tmp/a.txt", "/tmp/b.txt"}) {
            auto* check = new QStandardItem;
            auto* file = new QStandardItem(QString::fromLatin1(name));
            file->setData(QString::fromLatin1(name), ListKeys::OpenPathRole);
            model.appendRow({check, file});
        }
        // The model has to be in place before the current index is set below, because a view
        // accepts only indexes of its own model.
        table.setModel(&model);
        setUpListTable(&table, 30, 0, &remove);
        QObject::connect(&table, &QTableView::clicked, [this](const QModelIndex& index) {
            if (index.column() == 0)
                ticked << index.row();
        });
        QObject::connect(&remove, &QPushButton::clicked, [this] { ++asked; });
        remove.show();
        table.show();
        table.setFocus();
        // Row 1 rather than row 0, so a handler that ignored the current index and took the first
        // row would be noticed: Space must record 1 and Return must open /tmp/b.txt.
        table.setCurrentIndex(model.index(1, 1));
    }
};

class LookTest : public ::testing::Test {
protected:
    void SetUp() override { fakes = fake::installPlatform(); }
    // The look is application-wide and outlives a test, so each test ends by going back to light.
    // Otherwise a test that ended dark would pass its palette and artwork on to the next one.
    void TearDown() override { AppAppearance::apply(false); }
    fake::Installed fakes;
};

TEST_F(LookTest, ListKeysTickRemoveAndOpenTheFocusedRow)
{
    TickList list;
    EXPECT_EQ(list.table.focusPolicy(), Qt::StrongFocus);

    QTest::keyClick(&list.table, Qt::Key_Space);
    EXPECT_EQ(list.ticked, QList<int>{1}); // through the check column's own click handling

    QTest::keyClick(&list.table, Qt::Key_Delete);
    EXPECT_EQ(list.asked, 1);
    list.remove.setEnabled(false); // nothing ticked: Delete does nothing
    QTest::keyClick(&list.table, Qt::Key_Delete);
    EXPECT_EQ(list.asked, 1);

    // The fake workspace records the address instead of opening it, and a size of exactly 1 also
    // shows that the earlier Space and Delete opened nothing.
    QTest::keyClick(&list.table, Qt::Key_Return);
    ASSERT_EQ(fakes.workspace->openedUrls.size(), 1);
    EXPECT_EQ(fakes.workspace->openedUrls.first().toLocalFile(), QStringLiteral("/tmp/b.txt"));

    // Modified keys stay the view's own.
    QTest::keyClick(&list.table, Qt::Key_Space, Qt::ControlModifier);
    // Still the single tick from the plain Space above; a second entry would mean that Ctrl+Space
    // had been taken for it.
    EXPECT_EQ(list.ticked.size(), 1);
}

TEST_F(LookTest, EnterOpensOrClosesAnOutlinesParentRow)
{
    QStandardItemModel model;
    auto* group = new QStandardItem(QStringLiteral("group"));
    group->appendRow(new QStandardItem(QStringLiteral("child")));
    model.appendRow(group);
    QTreeView tree;
    tree.setModel(&model);
    // This outline has no check column, so -1 stands where the other callers pass a column number.
    setUpListView(&tree, -1);
    tree.show();
    tree.setFocus();
    tree.setCurrentIndex(model.index(0, 0));
    QTest::keyClick(&tree, Qt::Key_Enter);
    EXPECT_TRUE(tree.isExpanded(model.index(0, 0)));
    // The same key on the same row now has to undo the first press, so the two presses together
    // prove a toggle and not just an expansion.
    QTest::keyClick(&tree, Qt::Key_Enter);
    EXPECT_FALSE(tree.isExpanded(model.index(0, 0)));
    EXPECT_TRUE(fakes.workspace->openedUrls.isEmpty());
}

TEST_F(LookTest, EscapeClosesTheRemovalConfirmation)
{
    MarkSureDeleteWC confirm;
    confirm.show();
    QTest::keyClick(&confirm, Qt::Key_Escape);
    EXPECT_FALSE(confirm.isVisible());
    // Accepting the dialog would hide it as well, so only the result tells a cancelled removal
    // from a confirmed one.
    EXPECT_EQ(confirm.result(), QDialog::Rejected);
}

// What the delegate hands the style for a cell.
class OptionProbe : public ListItemDelegate {
public:
    using ListItemDelegate::ListItemDelegate;
    // Qt keeps initStyleOption protected, and a subclass can call it, so the option can be
    // examined without painting anything.
    QStyleOptionViewItem optionFor(const QModelIndex& index, bool selected) const
    {
        QStyleOptionViewItem option;
        // State and decoration size are inputs to initStyleOption: Qt's base version picks the
        // icon mode from the state and fits the icon within the size. Both must therefore be set
        // before the call.
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        option.decorationSize = QSize(16, 16);
        initStyleOption(&option, index);
        return option;
    }
};

TEST_F(LookTest, ASelectedRowShowsItsCheckBoxAsItIs)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), ImageLib::icon(QStringLiteral("checkbox-unsel")), Qt::DecorationRole);
    OptionProbe delegate;
    const QStyleOptionViewItem option = delegate.optionFor(model.index(0, 0), true);
    // The unselected rendering is the reference. Qt by default tints an icon asked for in its
    // selected mode, which would make the images differ. The other image is converted to this
    // one's format because QImage equality compares formats too.
    const QImage normal = ImageLib::icon(QStringLiteral("checkbox-unsel")).pixmap(16, 16).toImage();
    // The style draws a selected cell's icon in its selected mode.
    EXPECT_EQ(
        option.icon.pixmap(QSize(16, 16), 1.0, QIcon::Selected).toImage().convertToFormat(normal.format()),
        normal);
}

// The left and right edges of the ticked box's green inside a band of rows of a picture.
std::pair<int, int> greenSpan(const QImage& image, int top, int bottom)
{
    // These starting values lie outside the picture on either side, so the first green pixel
    // replaces both. With no green at all the result is {width, -1}, for example {300, -1};
    // otherwise both edges are inclusive.
    int left = image.width(), right = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Green has to be fairly bright and lead red and blue by more than 40. The accent
            // #2e8529 is (46, 133, 41) and passes, as 133 exceeds 120, 86 and 81. White fails,
            // since 255 is not above 295, and so do greys.
            if (c.green() > 120 && c.green() > c.red() + 40 && c.green() > c.blue() + 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST_F(LookTest, TheSelectAllBoxSitsRightAboveTheRowsBoxes)
{
    // A table and an outline whose tree column is the check column, as the tools lay them out.
    auto build = [](QAbstractItemView* view, QStandardItemModel* model, int column) {
        model->setHorizontalHeaderLabels({QString(), QStringLiteral("名称")});
        auto* check = new QStandardItem;
        check->setData(ImageLib::icon(QStringLiteral("checkbox-checked")), Qt::DecorationRole);
        model->appendRow({check, new QStandardItem(QStringLiteral("a.txt"))});
        view->setModel(model);
        auto* box = new SelectAllButton;
        box->setState(TriStateSelection::State::All);
        if (auto* table = qobject_cast<QTableView*>(view)) {
            setUpListTable(table, 30, column);
            // The check column is 40 pixels wide here and 64 in the outline, so the box has to
            // suit each view's own column.
            table->horizontalHeader()->resizeSection(column, 40);
        } else {
            setUpListView(view, column);
            static_cast<QTreeView*>(view)->header()->resizeSection(column, 64);
        }
        // The box was created without a parent. After this call it must sit somewhere below the
        // view in the widget tree, because mapTo, used on it later, requires the view to be an
        // ancestor.
        placeSelectAll(box, view, column);
        view->resize(300, 120);
        view->show();
        // Lets pending layout and resize events run, so that the picture and the positions read
        // afterwards describe the settled view.
        QCoreApplication::processEvents();
        return box;
    };
    QStandardItemModel tableModel, treeModel;
    QTableView table;
    QTreeView tree;
    const std::pair<QAbstractItemView*, QStandardItemModel*> views[] = {{&table, &tableModel}, {&tree, &treeModel}};
    for (auto [view, model] : views) {
        SelectAllButton* box = build(view, model, 0);
        const QImage shot = view->grab().toImage();
        // visualRect answers in viewport coordinates while the picture covers the whole view with
        // its header, so the rectangle is shifted by the viewport's position.
        const QRect row = view->visualRect(model->index(0, 0)).translated(view->viewport()->pos());
        const QPoint boxAt = box->mapTo(view, QPoint(0, 0));
        const auto header = greenSpan(shot, boxAt.y(), boxAt.y() + box->height());
        // QRect::bottom() is top + height - 1 and greenSpan stops before its end, so a row at 30
        // with height 30 is scanned from 30 to 58. The scan covers the picture's full width, not
        // just the check column.
        const auto rows = greenSpan(shot, row.top(), row.bottom());
        // Without this check, two bands with no green would both give {width, -1} and compare
        // equal, and the test would pass with no box drawn.
        ASSERT_GE(rows.second, 0) << view->metaObject()->className();
        EXPECT_EQ(header, rows) << view->metaObject()->className();
    }
}

TEST_F(LookTest, TheFolderChooserShowsWholeDates)
{
    // Qt's default column widths cut a Chinese date short in a chooser of the usual size.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("项目")));
    FolderChooser chooser(nullptr, QStringLiteral("选择搜索路径"), dir.path());
    chooser.resize(610, 437);
    chooser.show();
    auto* listing = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(listing, nullptr);
    // Waits for the one folder made above to be listed. The column's size hint is measured from
    // rows, so an empty listing would leave no date to compare with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listing->model()->rowCount(listing->rootIndex()) == 1; }));
    QApplication::processEvents();
    // The date modified is the fourth column of Qt's file system model, after name, size and type.
    const int dateColumn = 3;
    // QTreeView makes sizeHintForColumn protected, but it is public in QAbstractItemView. The cast
    // gets past the access check, and the virtual call still runs the tree's own version.
    EXPECT_GE(listing->header()->sectionSize(dateColumn),
              static_cast<QAbstractItemView*>(listing)->sizeHintForColumn(dateColumn));
    EXPECT_GT(listing->header()->sectionSize(0), 0) << "the name keeps room";
}

TEST_F(LookTest, HeaderTitlesSitWhereTheirValuesDo)
{
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("大小")});
    // Only column 1 states an alignment, so column 0 covers the case of values without one, whose
    // title is expected on the left.
    model.setData(model.index(0, 1), int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    QTableView table;
    table.setModel(&model);
    setUpListTable(&table, 30);
    // The cast gives null unless setUpListTable has replaced the table's standard header with an
    // AlignedHeader, so this also tests the replacement.
    auto* header = qobject_cast<AlignedHeader*>(table.horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->sectionAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // The mask drops the vertical part: AlignRight | AlignVCenter is 0x82, and with the mask 0x1f
    // only 0x02, AlignRight, remains.
    EXPECT_EQ(header->sectionAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(LookTest, TheWindowFollowsTheDesktopsDarkPreference)
{
    ViewMan::resetShared();
    // Set before awakeFromNib, so the dark look has to come from the start-up path alone, with no
    // change notice sent.
    fakes.system->style = QStringLiteral("Dark");
    auto delegate = std::make_unique<AppDelegate>();
    delegate->awakeFromNib();
    // Lightness runs from 0 to 255. The limits of 80 for dark and 180 for light leave a wide gap,
    // so exact shades may change without breaking the test.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    EXPECT_LT(QApplication::palette().color(QPalette::Base).lightness(), 80);
    EXPECT_GT(QApplication::palette().color(QPalette::Text).lightness(), 180);
    EXPECT_EQ(ImageLib::resourcePath(QStringLiteral("checkbox-unsel")),
              QStringLiteral(":/images/checkbox-unsel_dark.svg"));
    // Artwork without a dark variant stays as it is.
    EXPECT_EQ(ImageLib::resourcePath(QStringLiteral("checkbox-checked")),
              QStringLiteral(":/images/checkbox-checked.svg"));

    fakes.system->style.clear(); // the desktop switches back
    // Changing the fake's style announces nothing by itself, so the test makes the call that has
    // the delegate read the preference again.
    delegate->darkModeChanged();
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 180);
    EXPECT_EQ(ImageLib::resourcePath(QStringLiteral("checkbox-unsel")),
              QStringLiteral(":/images/checkbox-unsel.svg"));
    // The selection stays in the app's green in either look.
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    EXPECT_GT(highlight.green(), highlight.blue());
    delegate.reset();
}

TEST_F(LookTest, ColouredTextFollowsALiveSwitch)
{
    // Each way a screen colours text, in the look it was set in and after a switch.
    using AppAppearance::Tone;
    QLabel sheet, tone, sentence;
    // The colour is given as a placeholder, not a value, which is what allows it to be resolved
    // again when the look changes. All three labels are set up once, before the loop, and never
    // touched by the test again.
    AppAppearance::setSheet(&sheet, QStringLiteral("color: {accent-text};"));
    AppAppearance::setTextTone(&tone, Tone::AccentText);
    AppAppearance::setToneText(&sentence, QStringLiteral("已清理<span style=\"color:{accent-text}\">5 GB</span>"));
    // Each entry holds a function rather than a string, so the label is read afresh after every
    // switch and not once when the table is built.
    const struct {
        const char* name;
        std::function<QString()> shown;
    } ways[] = {
        // A label's colour-only sheet is kept as its palette's text colour.
        {"style sheet", [&] { return sheet.styleSheet() + sheet.palette().color(QPalette::WindowText).name(); }},
        {"text tone", [&] { return tone.palette().color(QPalette::WindowText).name(); }},
        {"part of a sentence", [&] { return sentence.text(); }},
    };
    // Dark comes first, so the light pass is a real switch back, and the loop leaves the light
    // look for the check after it.
    for (bool dark : {true, false}) {
        AppAppearance::apply(dark);
        const QString green = AppAppearance::color(Tone::AccentText).name();
        for (const auto& way : ways)
            EXPECT_TRUE(way.shown().contains(green)) << way.name << (dark ? " dark" : " light");
    }
    // The loop compares the labels only with what color() returns; this fixes the light accent's
    // actual value and shows that the rest of the sentence is left unchanged.
    EXPECT_EQ(sentence.text(), QStringLiteral("已清理<span style=\"color:#2e8529\">5 GB</span>"));
}

// A theme of solid squares in a temporary XDG data folder.
class IconThemeTest : public LookTest {
protected:
    // Every square has its own colour, so a pixel tells which file an icon came from. The files,
    // XDG_DATA_DIRS and the theme name must all be in place before DesktopIcons::install() runs.
    void SetUp() override
    {
        LookTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        const QString data = m_dir.path() + QStringLiteral("/share");
        write(data + QStringLiteral("/icons/FixtureTheme/index.theme"),
              "[Icon Theme]\nName=FixtureTheme\nDirectories=16x16/apps,16x16/mimetypes,16x16/places\n\n"
              "[16x16/apps]\nSize=16\nContext=Applications\nType=Fixed\n\n"
              "[16x16/mimetypes]\nSize=16\nContext=MimeTypes\nType=Fixed\n\n"
              "[16x16/places]\nSize=16\nContext=Places\nType=Fixed\n");
        square(data + QStringLiteral("/icons/FixtureTheme/16x16/apps/fixture-editor.png"), Qt::red);
        square(data + QStringLiteral("/icons/FixtureTheme/16x16/mimetypes/text-plain.png"), Qt::green);
        square(data + QStringLiteral("/icons/FixtureTheme/16x16/places/folder.png"), Qt::yellow);
        // Lies outside the theme's folders and is not named in index.theme, so it can be found
        // only by a search of pixmaps.
        square(data + QStringLiteral("/pixmaps/legacy-tool.png"), Qt::blue);
        m_savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", data.toLocal8Bit());
        fakes.system->iconTheme = QStringLiteral("FixtureTheme");
        DesktopIcons::install();
    }
    // Mirrors SetUp: the variable and theme name are put back first, then install() runs again so
    // that later tests do not keep the fixture's theme. The temporary folder still exists here, as
    // it goes with the fixture object.
    void TearDown() override
    {
        qputenv("XDG_DATA_DIRS", m_savedDirs);
        fakes.system->iconTheme.clear();
        DesktopIcons::install();
        LookTest::TearDown();
    }
    // ASSERT_TRUE returns from the function it stands in, which is why this helper and square()
    // return void. A failure here is recorded but ends only the helper, and SetUp carries on.
    static void write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static void square(const QString& path, Qt::GlobalColor color)
    {
        QDir().mkpath(QFileInfo(path).path());
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path));
    }
    // Samples the middle of a 16 by 16 rendering, away from the edges. The icon must not be null,
    // which the caller checks first.
    static QColor centre(const QIcon& icon) { return icon.pixmap(16, 16).toImage().pixelColor(8, 8); }

    QTemporaryDir m_dir;
    QByteArray m_savedDirs;
};

TEST_F(IconThemeTest, AppsAndFilesShowTheDesktopThemesIcons)
{
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("FixtureTheme"));
    // The icons are fetched while this table is built, after SetUp has installed the theme. No
    // notes.txt is ever created, so its icon has to follow from the name alone.
    const struct {
        const char* what;
        QIcon icon;
        QColor expected;
    } cases[] = {
        {"Icon= theme name", DesktopIcons::appIcon(QStringLiteral("fixture-editor")), Qt::red},
        {"Icon= name with extension", DesktopIcons::appIcon(QStringLiteral("fixture-editor.png")), Qt::red},
        {"Icon= in pixmaps/", DesktopIcons::appIcon(QStringLiteral("legacy-tool")), Qt::blue},
        {"Icon= file", DesktopIcons::appIcon(m_dir.path() + QStringLiteral("/share/pixmaps/legacy-tool.png")),
         Qt::blue},
        {"text file by name", DesktopIcons::iconForName(QStringLiteral("notes.txt"), false), Qt::green},
        {"folder", DesktopIcons::fileIcon(m_dir.path()), Qt::yellow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.icon.isNull());
        EXPECT_EQ(centre(c.icon), c.expected);
    }
    // Nothing known: the app's own artwork rather than an empty cell.
    EXPECT_FALSE(DesktopIcons::appIcon(QStringLiteral("no-such-icon-anywhere")).isNull());
}

} // namespace
