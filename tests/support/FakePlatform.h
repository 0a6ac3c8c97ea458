#pragma once
// Fake platform services for tests, and a platform built from them.

#include "platform/Platform.h"

#include <QMap>

namespace fake {

class SystemInfo : public platform::SystemInfo {
public:
    QString user = QStringLiteral("tester");
    QMap<quint32, qint32> gestaltAnswers; // selector -> value; a missing selector fails
    long gestaltError = -5551;
    QStringList languages{QStringLiteral("en")};
    QString style;

    QString userName() const override { return user; }
    long gestalt(quint32 selector, qint32* value) const override;
    QStringList preferredLanguages() const override { return languages; }
    QString interfaceStyle() const override { return style; }
};

class Workspace : public platform::Workspace {
public:
    QList<platform::RunningApp> apps;
    QList<QUrl> openedUrls;
    QStringList revealed;

    QList<platform::RunningApp> runningApplications() const override { return apps; }
    bool openUrl(const QUrl& url) override
    {
        openedUrls.append(url);
        return true;
    }
    bool revealInFileManager(const QString& path) override
    {
        revealed.append(path);
        return true;
    }
};

class UserDefaults : public platform::UserDefaults {
public:
    QVariantMap values;
    int syncCount = 0;
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& v) override { values.insert(key, v); }
    void synchronize() override { ++syncCount; }
};

// Junk locations set by the test, per category index; none by default.
class JunkLocations : public platform::JunkLocations {
public:
    QMap<int, QList<platform::JunkLocation>> categories;
    void folderPath(int index, QList<platform::JunkLocation>& array) const override
    {
        array += categories.value(index);
    }
};


// Installs a Linux-shaped platform whose system, workspace and defaults are fakes, with the
// resources in resourceDir (the build's resource folder when empty) and user data in the test home.
// The returned pointers stay valid until the next install.
struct Installed {
    SystemInfo* system;
    Workspace* workspace;
    UserDefaults* defaults;
    JunkLocations* junkLocations;
};
Installed installPlatform(const QString& resourceDir = QString());

} // namespace fake
