#pragma once
// The product-information resource "StringMessage": font keys, build number, night-light flag and
// per-language web links. Read afresh on every call. A write reads the whole dictionary, sets one
// key and writes it back atomically. When the installed resource is read-only, written keys go to
// a copy in the user's data folder, which overlays the installed one on reading (so an updated
// installation still shows its new links and build number).

#include <QString>
#include <QStringList>
#include <QVariant>

class StringMessage {
public:
    static QString installedPath();
    static QString userCopyPath();

    // The installed dictionary with the user's written keys on top. Missing or malformed files give
    // an empty dictionary and one log line.
    static QVariantMap read();
    static QVariant value(const QString& key);
    // A failed write is ignored (logged).
    static void setValue(const QString& key, const QVariant& value);
};

class LocalizedLinks {
public:
    // The address for the user's first preferred language, else the "en" one; null when neither has it.
    static QString GetUrl(const QString& linkKey);
};

class SystemFolder {
public:
    // True when the protected-path list "SystemFile" holds exactly this path (no normalisation).
    static bool isSystemFileWithFilePath(const QString& path);
    // The paths of that list, read afresh.
    static QStringList systemFilePaths();
};
