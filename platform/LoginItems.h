#pragma once
// The current user's login items: what the system opens when the user logs in, as an ordered
// list of entries that each resolve to a path. Every call opens the list afresh, so the answers
// are the system's state at that moment. snapshot(), insertItem() and removeItemsWithPath() may be
// called from any thread; an observer lives on the thread that made it.

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace platform {

struct LoginItem {
    QString path{};      // absolute path of what the entry opens
    QString name{};      // the entry's own display name; empty when it has none
    QString iconName{};  // the entry's icon (theme name or icon file); empty when it has none
    QString source{};    // where the entry is kept (its desktop file); empty where the list has no files
    bool enabled = true; // false: present but switched off for this user
    bool managed = true; // false: meant for another desktop, shown and left alone
    QString note{};      // why it is off or left alone, for the user; empty otherwise
};

// Emits listDidChange() on its own thread whenever the list changes, whoever changed it.
class LoginItemsObserver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void listDidChange();
};

class LoginItems {
public:
    virtual ~LoginItems() = default;
    // The entries in the system's order; entries that cannot be resolved to a path are left out.
    virtual QList<LoginItem> snapshot() const = 0;
    // Appends an entry that opens path at login. False when it could not be written.
    virtual bool insertItem(const QString& path) = 0;
    // Removes (switches off for this user) every entry that resolves to path and may be managed
    // here. Returns how many entries were removed.
    virtual int removeItemsWithPath(const QString& path) = 0;
    // Where the chooser of new items starts.
    virtual QString applicationsFolder() const = 0;
    // A new observer of the list, owned by the caller (never null).
    virtual std::unique_ptr<LoginItemsObserver> addObserver() = 0;
};

// No login items at all (until a flavour sets its own).
class NoLoginItems : public LoginItems {
public:
    QList<LoginItem> snapshot() const override { return {}; }
    bool insertItem(const QString&) override { return false; }
    int removeItemsWithPath(const QString&) override { return 0; }
    QString applicationsFolder() const override { return QStringLiteral("/"); }
    std::unique_ptr<LoginItemsObserver> addObserver() override
    {
        return std::make_unique<LoginItemsObserver>();
    }
};

} // namespace platform
