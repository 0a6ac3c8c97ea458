#pragma once
// What an AsMDeleteExecutor reports, once per item and in list order, on its background thread
// (the receiver hops to its own thread). Both reports do nothing unless overridden.

#include "exec/DeletableItem.h"

#include <memory>

class AsMDeleteExecutorDelegate {
public:
    virtual ~AsMDeleteExecutorDelegate() = default;
    virtual void deleteRelatedFile(const std::shared_ptr<DeletableItem>& item) { (void)item; }
    virtual void deleteRelatedFileFail(const std::shared_ptr<DeletableItem>& item) { (void)item; }
};
