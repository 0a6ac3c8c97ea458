#pragma once
// One row of the uninstaller: an application, widget or plug-in bundle, or one of its related
// files. Records are shared by reference (AMAppItemPtr) between a screen's full list, its shown
// rows, its selection lists and the remover; identity, not contents, decides membership.
// Written on the UI thread; the remover only reads path().

#include "exec/DeletableItem.h"
#include "platform/AppInventory.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class AMAppItem : public DeletableItem {
public:
    AMAppItem() : date(QDateTime::currentDateTime()) {}

    QString path() const override { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    QString image; // a theme icon name or an image file; empty: the icon of the path
    QString name;
    QString bundleID; // empty when absent
    bool isSystemApp = false;
    QString bundleVersion;
    QDateTime date;
    bool bIsSelected = false;
    QString isSystemAppStr; // "YES" or "NO"
    QString size;           // size text; "0KB" until computed
    bool bIsGetSize = false;

    // What the platform knows beyond the record: who installed it and how big it is.
    platform::InstalledItem origin;
    // The other packages its installer would take with it (shown before removal), and whether
    // the installer could tell at all.
    QStringList alsoRemoves;
    bool removalKnown = true;

    // Copies image, name, path, identifier, version, date, system text and size; flags reset.
    std::shared_ptr<AMAppItem> copy() const;
    // Removed through its installer rather than as files.
    bool isInstallerItem() const { return origin.installer != platform::Installer::None; }

private:
    QString m_path;
};

using AMAppItemPtr = std::shared_ptr<AMAppItem>;
