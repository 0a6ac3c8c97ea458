/*
 * Duplicates a record field by field, its platform origin included; isSystemApp, alsoRemoves and
 * removalKnown stay at their defaults.
 */
#include "tools/uninstall/AMAppItem.h"

std::shared_ptr<AMAppItem> AMAppItem::copy() const
{
    auto out = std::make_shared<AMAppItem>();
    out->image = image;
    out->name = name;
    out->m_path = m_path;
    out->bundleID = bundleID;
    out->bundleVersion = bundleVersion;
    out->date = date;
    out->isSystemAppStr = isSystemAppStr;
    out->size = size;
    out->origin = origin;
    return out;
}
