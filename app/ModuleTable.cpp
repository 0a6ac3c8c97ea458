/*
 * Holds the fixed list of tools and builds their controllers. A tool's id ties everything
 * together: it is the row in modules(), the case in createController, the CellID in the navigation
 * column and the slot in AppDelegate's controller array. Adding or moving a tool means changing
 * these together with kCount.
 */
#include "app/ModuleTable.h"

#include "app/PlaceholderViewController.h"
#include "tools/disk/DiskViewController.h"
#include "tools/browser/InternetViewController.h"
#include "tools/duplicates/DuplicateViewController.h"
#include "tools/junk/FastCleanViewController.h"
#include "tools/largefiles/LagFileViewController.h"
#include "tools/processes/TaskManagerViewController.h"
#include "tools/shredder/FileShareController.h"
#include "tools/toggles/HightActionViewController.h"
#include "tools/uninstall/UninstallViewController.h"
#include "tools/startup/StartupItemsViewController.h"

namespace ModuleTable {

// Built on the first call and kept until the program ends, so callers may hold the reference.
const QList<ModuleInfo>& modules()
{
    // Rows must stand in id order, because callers use at(id) instead of searching for the id. Row
    // 9 names the same icon for both states; its selection shows through title and background
    // alone.
    static const QList<ModuleInfo> table = {
        {0, QStringLiteral("垃圾清理"), QStringLiteral("ic_junk@2x.png"), QStringLiteral("icon_junk_cleaner@2x.png"), 0,
         QStringLiteral("FastCleanViewController")},
        {1, QStringLiteral("进程管理"), QStringLiteral("ic_app@2x.png"), QStringLiteral("quit_apps@2x.png"), 0,
         QStringLiteral("TaskManagerViewController")},
        {2, QStringLiteral("软件卸载"), QStringLiteral("ic_uninstall@2x.png"), QStringLiteral("uninstall@2x.png"), 0,
         QStringLiteral("UninstallViewController")},
        {3, QStringLiteral("浏览器清理"), QStringLiteral("ic_internet@2x.png"), QStringLiteral("internet@2x.png"), 0,
         QStringLiteral("InternetViewController")},
        {4, QStringLiteral("重复文件清理"), QStringLiteral("ic_duplicates@2x.png"), QStringLiteral("duplicates@2x.png"), 1,
         QStringLiteral("DuplicateViewController")},
        {5, QStringLiteral("大文件清理"), QStringLiteral("ic_large_file@2x.png"), QStringLiteral("large_file@2x.png"), 1,
         QStringLiteral("LagFileViewController")},
        {6, QStringLiteral("文件擦除"), QStringLiteral("ic_shredder@2x.png"), QStringLiteral("shredder@2x.png"), 1,
         QStringLiteral("FileShareController")},
        {7, QStringLiteral("启动项"), QStringLiteral("ic_login@2x.png"), QStringLiteral("login_items@2x.png"), 2,
         QStringLiteral("StartupItemsViewController")},
        {8, QStringLiteral("磁盘管理"), QStringLiteral("ic_disk_usage@2x.png"), QStringLiteral("disk_usage@2x.png"), 2,
         QStringLiteral("DiskViewController")},
        {9, QStringLiteral("快捷操作"), QStringLiteral("ic_swtich@2x.png"), QStringLiteral("ic_swtich@2x.png"), 2,
         QStringLiteral("HightActionViewController")},
    };
    return table;
}

QString groupTitle(int group)
{
    switch (group) {
    case 0:
        return QStringLiteral("系统清理");
    case 1:
        return QStringLiteral("实用工具");
    // Takes every group other than 0 and 1, so a new group needs its own case to get its own
    // heading.
    default:
        return QStringLiteral("系统管理");
    }
}

ModuleController* createController(int id, QWidget* parent)
{
    // Rejecting the id here also keeps modules().at(id) below within the list.
    if (id < 0 || id >= kCount)
        return nullptr;
    // Tools replace their placeholder here as they are built.
    switch (id) {
    // The numbers have to agree with the rows of modules(): a swapped case would open one tool
    // under another's title.
    case 0: return new FastCleanViewController(parent);
    case 1: return new TaskManagerViewController(parent);
    case 2: return new UninstallViewController(parent);
    case 3: return new InternetViewController(parent);
    case 4: return new DuplicateViewController(parent);
    case 5: return new LagFileViewController(parent);
    case 6: return new FileShareController(parent);
    case 7: return new StartupItemsViewController(parent);
    case 8: return new DiskViewController(parent);
    case 9: return new HightActionViewController(parent);
    default: {
        // Serves an id below kCount that has no case above, building the placeholder from the
        // table row.
        const ModuleInfo& info = modules().at(id);
        return new PlaceholderViewController(info.id, info.cellName, info.controllerClass, parent);
    }
    }
}

} // namespace ModuleTable
