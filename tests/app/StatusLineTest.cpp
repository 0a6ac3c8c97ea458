// A status, progress or result line that comes, goes or changes takes no room from the content
// around it: lists, bars and buttons stay where they were, so nothing jumps under the pointer.

#include "tests/support/FakePlatform.h"
#include "tools/browser/InternetViewController.h"
#include "tools/duplicates/SameFileDeleteViewController.h"
#include "tools/junk/FastCleanViewController.h"
#include "tools/largefiles/ListFileViewController.h"
#include "tools/shredder/ShredProgressWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QTableView>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// gtest finds PrintTo by the namespace of its argument, so it has to stand where QRect is
// declared. The macros open Qt's namespace if Qt was built with one and are empty otherwise.
// Failures then read like "10,20 300x36".
QT_BEGIN_NAMESPACE
void PrintTo(const QRect& r, std::ostream* out)
{
    *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
QT_END_NAMESPACE

namespace {

// Searches the whole tree below root by object name. The default type is enough to show or hide a
// widget; a step that sets text asks for QLabel. A wrong name or type is recorded as a failure
// that gives the name.
template <typename T = QWidget>
T* child(QWidget* root, const char* name)
{
    T* w = root->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QAbstractButton* buttonTitled(QWidget* root, const QString& title)
{
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->text() == title)
            return b;
    ADD_FAILURE() << "no button " << title.toStdString();
    return nullptr;
}

// Layout changes are normally applied later, through posted events. Activating each layout from
// the page up to its window and then running the events applies them now; without it the positions
// could still be those from before the step.
void settle(QWidget* page)
{
    for (QWidget* w = page; w; w = w->parentWidget())
        if (w->layout())
            w->layout()->activate();
    QApplication::processEvents();
}

// One screen in the state where its line comes: the page, the content to watch on it, and the
// steps the screen takes as the line appears, changes and goes.
struct Screen {
    QWidget* page = nullptr;
    // Widgets that must keep both place and size; the changing line itself is not among them.
    QList<QWidget*> content;
    QList<std::function<void()>> steps;
    // Keeps alive what the raw pointers above refer to. A shared_ptr<void> can hold any controller
    // or host and still destroys it as its real type.
    std::shared_ptr<void> owner;
};

// The id becomes part of the gtest name, so it must be unique and made of letters, digits or
// underscores. The name is free text for the failure trace.
struct Case {
    const char* id;
    const char* name;
    std::function<Screen()> make;
};

// The table is filled during static initialisation, before a QApplication can exist, so it holds
// functions and no widgets. Each screen is built when its test calls make(), after the fixture has
// installed the fake platform.
const Case kCases[] = {
    {"JunkClean", "junk: the clean's progress, then its result",
     [] {
         auto c = std::make_shared<FastCleanViewController>();
         QWidget* page = c->detailView;
         return Screen{page,
                       {child(page, "rows"), c->cleanBut},
                       {[c] {
                            // Hides the result line before the progress line shows; the next step
                            // swaps them back, so both directions of the change are measured.
                            c->completedLabel->hide();
                            c->cleanProgressLabel->setText(QStringLiteral("正在清理 2/5，已释放 1.2 GB"));
                            c->cleanProgressLabel->show();
                        },
                        [c] {
                            c->cleanProgressLabel->hide();
                            c->completedLabel->show();
                        }},
                       c};
     }},
    {"JunkScan", "junk: the path being scanned",
     [] {
         auto c = std::make_shared<FastCleanViewController>();
         QWidget* page = c->scanView;
         return Screen{page,
                       {c->progressView},
                       {[c] { c->pathLabel->setText(QStringLiteral("/home/user/.cache/thumbnails")); }},
                       c};
     }},
    {"LargeFiles", "large files: the scan's progress ends, the selection and the freed space show",
     [] {
         // The controller is made a child of the host, which deletes it. That is why the steps can
         // capture a plain pointer: the host stays alive as the screen's owner.
         auto host = std::make_shared<QWidget>();
         auto* c = new ListFileViewController(host.get());
         c->setParent(host.get());
         QWidget* page = c->listView();
         return Screen{page,
                       {c->viewSwitch(), c->outline(), c->removeButton()},
                       {[page] { child(page, "progressArea")->hide(); },
                        [c] {
                            c->selectionLabel()->setText(QStringLiteral("已选择:3项"));
                            c->selectionLabel()->show();
                        },
                        [c] {
                            c->freedLabel()->setText(QStringLiteral("已释放 1.2 GB"));
                            c->freedLabel()->show();
                        }},
                       host};
     }},
    {"DuplicatesSearch", "duplicates: the search's progress",
     [] {
         // Made without a parent, so the shared pointer is its one owner.
         auto c = std::make_shared<SameFileDeleteViewController>(nullptr);
         QWidget* page = c->progressageView();
         return Screen{page,
                       {child(page, "progressBar"), child(page, "stopButton")},
                       {[page] {
                           child<QLabel>(page, "percentLabel")->setText(QStringLiteral("42%"));
                           child<QLabel>(page, "currentItem")->setText(QStringLiteral("/home/user/a.jpg"));
                       }},
                       c};
     }},
    {"DuplicatesRemoval", "duplicates: the summary, the removal's progress and its result",
     [] {
         auto c = std::make_shared<SameFileDeleteViewController>(nullptr);
         QWidget* page = c->detailView();
         return Screen{page,
                       {c->outline(), c->removeButton(), child(page, "keepButton")},
                       {[page] {
                            child<QLabel>(page, "summary")->setText(QStringLiteral("12个重复文件, 1.2 GB."));
                        },
                        [page] {
                            // Icon and file name appear together here, and the next step replaces
                            // them with the freed space, so the row is seen with different
                            // contents.
                            child(page, "loadingIcon")->show();
                            child<QLabel>(page, "removeItem")->setText(QStringLiteral("a.jpg"));
                            child(page, "removeItem")->show();
                        },
                        [page] {
                            child(page, "loadingIcon")->hide();
                            child(page, "removeItem")->hide();
                            child<QLabel>(page, "freedLabel")->setText(QStringLiteral("已释放 1.2 GB"));
                            child(page, "freedLabel")->show();
                        }},
                       c};
     }},
    {"BrowserCleaner", "browser cleaner: the chosen browser's name",
     [] {
         auto host = std::make_shared<QWidget>();
         auto* c = new InternetViewController(host.get());
         c->setParent(host.get());
         QWidget* page = c->resultView();
         return Screen{page,
                       {c->categoryTable()},
                       {[c] { c->nameLabel()->setText(QStringLiteral("Firefox")); }},
                       host};
     }},
    {"Erase", "erase: the pass line, then stopping",
     [] {
         auto w = std::make_shared<ShredProgressWindowController>();
         // The window has to be taken past its first page. currentView() is asked after the click,
         // so that it returns the page with the progress bar and the stop button.
         buttonTitled(w.get(), QStringLiteral("继续"))->click();
         QWidget* page = w->currentView();
         return Screen{page,
                       {child(page, "progressBar"), child(page, "stopButton")},
                       {[w] { w->changeProgressValue(30, QStringLiteral("/home/user/secret.txt")); },
                        [w] { w->changePassProgress(1, 3, 40); },
                        [page] { child<QAbstractButton>(page, "stopButton")->click(); }},
                       w};
     }},
};

// SetUp() runs before the test body, so the fakes are in place when make() builds the controllers.
class StatusLine : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { fakes = fake::installPlatform(); }
    fake::Installed fakes{};
};

TEST_P(StatusLine, LeavesTheContentWhereItWas)
{
    SCOPED_TRACE(GetParam().name);
    Screen screen = GetParam().make();
    ASSERT_NE(screen.page, nullptr);
    QWidget* window = screen.page->window();
    // A fixed size, larger than the content's own minimum or not, gives all steps the same
    // starting geometry to be measured against.
    window->resize(760, 560);
    window->show();
    // The page may be hidden inside its window, and hidden widgets are not laid out, so it is
    // shown on its own as well.
    screen.page->show();
    settle(screen.page);
    // Positions are taken relative to the page, however deeply a widget is nested, and the size is
    // included: a list that shrinks to make room counts as a change too.
    auto where = [&] {
        QList<QRect> out;
        for (QWidget* w : screen.content)
            out << QRect(w->mapTo(screen.page, QPoint(0, 0)), w->size());
        return out;
    };
    // Every step is compared with this first state and not with the step before, so small shifts
    // can't add up unnoticed.
    const QList<QRect> before = where();
    for (qsizetype i = 0; i < screen.steps.size(); ++i) {
        screen.steps[i]();
        settle(screen.page);
        const QList<QRect> after = where();
        for (qsizetype k = 0; k < before.size(); ++k)
            EXPECT_EQ(after[k], before[k]) << "step " << i + 1 << ": "
                                           << screen.content[k]->metaObject()->className() << " "
                                           << screen.content[k]->objectName().toStdString();
    }
    window->hide();
}

// Names each case by its id, as in Screens/StatusLine.LeavesTheContentWhereItWas/JunkClean.
// Without the function gtest would number them, and the numbers would shift when a case is added.
INSTANTIATE_TEST_SUITE_P(Screens, StatusLine, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.id); });

} // namespace
