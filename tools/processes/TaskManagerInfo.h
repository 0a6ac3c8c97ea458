#pragma once
// One row of the process manager: a running application and whether it is ticked for quitting.

#include "platform/Platform.h"

#include <QString>

struct TaskManagerInfo {
    platform::RunningApp app; // what the system reported: icon, path, start time for a safe kill
    QString name;
    qint32 pID = 0;
    float memSize = 0; // resident bytes of the application's processes
    bool bIsSelected = true;
};
