#pragma once
// What every tool controller answers; the view registry relies on nothing else.
// Controllers live on the UI thread for the life of the process.

class QWidget;

class ModuleController {
public:
    virtual ~ModuleController() = default;
    // The tool's root view.
    virtual QWidget* getView() = 0;
    // The tool's fixed id, 0..9.
    virtual int getViewID() const = 0;
    // False while the tool is busy (a scan, clean, erase or disk operation runs): the user may
    // not leave it then.
    virtual bool isCanClick() = 0;
};
