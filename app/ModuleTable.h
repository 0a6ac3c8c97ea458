#pragma once
// The ten tools: fixed ids, navigation titles and icons, groups, and the factory that creates each
// tool's controller.

#include <QList>
#include <QString>

class ModuleController;
class QWidget;

struct ModuleInfo {
    int id;
    QString cellName;       // navigation title
    QString cellIcon;       // icon when not selected
    QString selectCellIcon; // icon when selected
    int group;              // 0 cleanup, 1 tools, 2 system
    QString controllerClass;
};

namespace ModuleTable {

constexpr int kCount = 10;
const QList<ModuleInfo>& modules();
// Heading texts of the three groups.
QString groupTitle(int group);

// A new controller for the tool id, its view parented to parent; null for an id outside 0..9.
// The caller owns it.
ModuleController* createController(int id, QWidget* parent);

} // namespace ModuleTable
