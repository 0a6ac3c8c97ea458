#pragma once
// Debian packages removed the desktop's way: through PackageKit on the system bus, which asks
// polkit with its own policy. Each step is a transaction of its own (Resolve for the package id,
// then RemovePackages, never allowing other packages to go); its signals arrive through a local
// event loop, so any thread may call. Every wait is bounded.

#include <QDBusConnection>
#include <QString>
#include <QStringList>

namespace platform {

class PackageKitClient {
public:
    enum class Outcome {
        Removed,
        Failed,      // PackageKit tried and did not remove it (refused, not authorized, failed)
        Unavailable, // PackageKit is missing or could not name the package: nothing was removed
    };

    // busAddress: the bus PackageKit lives on; empty: the machine's system bus.
    explicit PackageKitClient(const QString& busAddress = {});
    ~PackageKitClient();
    PackageKitClient(const PackageKitClient&) = delete;
    PackageKitClient& operator=(const PackageKitClient&) = delete;

    // PackageKit runs or can be started on the bus.
    bool isAvailable() const;
    // Removes the installed package NAME and nothing else. *error says why not.
    Outcome removePackage(const QString& name, QString* error) const;

private:
    struct Result {
        bool finished = false;
        uint exit = 0; // 1: success
        QString error;
        QStringList packageIds;
    };
    Result transaction(const QString& method, const QVariantList& arguments, int timeoutMs) const;

    QString m_connectionName; // set while m_bus opens; empty for the system bus
    QDBusConnection m_bus;
};

} // namespace platform
