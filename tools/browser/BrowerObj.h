#pragma once
// One node of the browser cleaner: a browser (owning its category nodes in chrArr) or one data
// category of a browser. Nodes are shared between the controller's list and its tables; parObj
// does not own. Built on a worker thread, then used on the UI thread only.

#include <QList>
#include <QString>

#include <memory>

struct BrowerObj;
using BrowerObjPtr = std::shared_ptr<BrowerObj>;

struct BrowerObj {
    BrowerObj* parObj = nullptr; // the browser owning a category node; null for a browser
    QString name;                // browser: display name; category: the category key
    QList<BrowerObjPtr> chrArr;  // a browser's categories
    QString size;                // category: the value text ("%d项", a size text, or empty)
    QString urlStr;              // category: the path template of the resource
    QString iconName;            // browser: theme icon or image file; category: artwork name
    int isSelect = 0;            // 0 not ticked, 1 ticked, 2 partly ticked (browsers only)

    // Browser nodes: the resource key it was catalogued under, the rule set that measures and
    // cleans it, and the application (bundle or desktop entry) it was found as.
    QString key;
    QString family;
    QString path;
    // Category nodes: what the value text shows, as a number; -1 when it is not of that kind.
    qint64 bytes = -1;
    qint64 count = -1;
};
