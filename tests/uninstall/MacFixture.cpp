/*
 * Builds a macOS disk layout under a temporary root and points the platform layer at it. The
 * constructor installs the fake platform first and then swaps in the macOS paths and inventory, so
 * later scans read the temporary root. The other methods write below that root and return absolute
 * paths, which can go straight to the scanner.
 */
#include "tests/uninstall/MacFixture.h"

#include "base/PlistFile.h"
#include "platform/Platform.h"
#include "platform/macos/MacAppInventory.h"
#include "platform/macos/MacPaths.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <plist/plist.h>

MacFixture::MacFixture()
{
    qputenv("USER", "tester");
    fake::installPlatform();
    platform::Platform& p = platform::current();
    p.setPaths(std::make_unique<platform::MacPaths>(root()));
    p.setAppInventory(std::make_unique<platform::MacAppInventory>(p));
    QDir().mkpath(home());
}

QString MacFixture::bundle(const QString& path, const QVariantMap& info, bool binary, qint64 payload) const
{
    const QString full = root() + path;
    const QString plistPath = full + "/Contents/Info.plist";
    QDir().mkpath(full + "/Contents/MacOS");
    // An empty map still gives a plist here, but none in the XML branch, which is how a bundle
    // without an Info.plist is made.
    if (binary) {
        plist_t dict = plist_new_dict();
        for (auto it = info.begin(); it != info.end(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(),
                                plist_new_string(it.value().toString().toUtf8().constData()));
        char* data = nullptr;
        uint32_t length = 0;
        plist_to_bin(dict, &data, &length);
        TestEnv::writeFile(plistPath, QByteArray(data, int(length)));
        // The QByteArray has copied the bytes, so libplist's buffer can be released.
        free(data);
        plist_free(dict);
    } else if (!info.isEmpty()) {
        PlistFile::writeAtomically(plistPath, info);
    }
    if (payload > 0)
        TestEnv::writeSizedFile(full + "/Contents/MacOS/payload", payload);
    return full;
}

QString MacFixture::file(const QString& path, qint64 size) const
{
    return TestEnv::writeSizedFile(root() + path, size);
}

QString MacFixture::folder(const QString& path) const
{
    QDir().mkpath(root() + path);
    return root() + path;
}

QVariantMap infoOf(const QString& name, const QString& identifier, const QString& version)
{
    QVariantMap info;
    // Empty arguments leave their key out; a single space counts as a value and is written.
    if (!name.isEmpty())
        info["CFBundleName"] = name;
    if (!identifier.isEmpty())
        info["CFBundleIdentifier"] = identifier;
    if (!version.isEmpty())
        info["CFBundleShortVersionString"] = version;
    return info;
}
