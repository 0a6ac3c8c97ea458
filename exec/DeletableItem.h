#pragma once
// An item a list removal works on: all the remover asks of it is its path. The uninstaller's
// records implement it; records are shared between the window's lists and the remover.

#include <QString>

class DeletableItem {
public:
    virtual ~DeletableItem() = default;
    virtual QString path() const = 0;
};
