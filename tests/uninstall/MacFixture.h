#pragma once
// A macOS system root in a temporary folder: bundles with Info.plists (XML or binary), Library
// folders, and the macOS flavour's inventory installed over the fake platform.

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

class MacFixture {
public:
    MacFixture();
    QString root() const { return m_dir.path(); }
    QString home() const { return root() + "/Users/tester"; }
    // A bundle folder with Contents/Info.plist holding the keys (binary when asked); returns its path.
    QString bundle(const QString& path, const QVariantMap& info, bool binary = false,
                   qint64 payload = 0) const;
    QString file(const QString& path, qint64 size = 0) const;
    QString folder(const QString& path) const;

private:
    QTemporaryDir m_dir;
};

QVariantMap infoOf(const QString& name, const QString& identifier, const QString& version = "1.0");
