/*
 * Reads and writes product data held in property lists. StringMessage::read lays the user's copy
 * over the installed dictionary, and value and LocalizedLinks look their keys up in that merged
 * result. setValue picks one of the two files by whether the installed one is writable.
 * SystemFolder reads its own list separately, without an overlay. Nothing is cached, so each
 * lookup costs at least one file read.
 */
#include "common/StringMessage.h"

#include "base/Log.h"
#include "base/PlistFile.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>

namespace {

QVariantMap readResourceDictionary(const QString& path)
{
    const auto root = PlistFile::read(path);
    // A file that parses but whose root is not a dictionary is treated like an unreadable one:
    // logged, and returned as empty.
    if (!root || root->typeId() != QMetaType::QVariantMap) {
        blog("------read resource failed: %@", path);
        return {};
    }
    return root->toMap();
}

} // namespace

QString StringMessage::installedPath()
{
    return platform::current().resources().pathForResource(QStringLiteral("StringMessage"), QStringLiteral("plist"));
}

QString StringMessage::userCopyPath()
{
    return QDir(platform::current().resources().userDataDir()).filePath(QStringLiteral("StringMessage.plist"));
}

QVariantMap StringMessage::read()
{
    QVariantMap dict = readResourceDictionary(installedPath());
    const QString overlay = userCopyPath();
    // Having no user copy is normal until a key has been written there, so the file is looked for
    // first.
    if (QFileInfo::exists(overlay)) {
        const QVariantMap written = PlistFile::readDictionary(overlay);
        // insert replaces a whole top-level value. A written "en" dictionary would hide the
        // installed one completely, as nested keys are not merged.
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            dict.insert(it.key(), it.value());
    }
    return dict;
}

QVariant StringMessage::value(const QString& key) { return read().value(key); }

void StringMessage::setValue(const QString& key, const QVariant& value)
{
    const QString installed = installedPath();
    if (platform::current().resources().isWritable(installed)) {
        QVariantMap dict = readResourceDictionary(installed);
        dict.insert(key, value);
        if (!PlistFile::writeAtomically(installed, dict))
            blog("------write resource failed: %@", installed);
        return;
    }
    const QString overlay = userCopyPath();
    // The data folder may not exist yet at the first write.
    QDir().mkpath(QFileInfo(overlay).absolutePath());
    // Just the user's own keys are read and written back, not the merged dictionary. Copying
    // installed values here would freeze them and hide those of a later installation.
    QVariantMap written = PlistFile::readDictionary(overlay);
    written.insert(key, value);
    if (!PlistFile::writeAtomically(overlay, written))
        blog("------write resource failed: %@", overlay);
}

QString LocalizedLinks::GetUrl(const QString& linkKey)
{
    // value(0) gives an empty string when no language is set, and the lookup then normally falls
    // through to "en".
    const QString preferred = platform::current().system().preferredLanguages().value(0);
    const QVariantMap dict = StringMessage::read();
    const QVariantMap fallback = dict.value(QStringLiteral("en")).toMap();
    const QVariantMap local = dict.value(preferred).toMap();
    const QString url = local.value(linkKey).toString();
    // An empty address counts as missing, so it too falls back to "en".
    if (!url.isEmpty())
        return url;
    return fallback.value(linkKey).toString();
}

QStringList SystemFolder::systemFilePaths()
{
    const QString file =
        platform::current().resources().pathForResource(QStringLiteral("SystemFile"), QStringLiteral("plist"));
    const QVariantMap list = readResourceDictionary(file);
    QStringList paths;
    // Only the values matter; the keys just fix the order, since a QVariantMap iterates sorted by
    // key.
    for (auto it = list.cbegin(); it != list.cend(); ++it)
        paths << it.value().toString();
    return paths;
}

bool SystemFolder::isSystemFileWithFilePath(const QString& path)
{
    return systemFilePaths().contains(path);
}
