#pragma once
// Stateless utilities every tool shares: size texts and their parsing, tree sizes, product
// fonts, the system version, the user, network reachability and running applications.
// Safe to call from any thread; resources are read afresh on every call.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// A file reference: the item's path, known to exist when the reference was made.
namespace platform {
struct JunkLocation;
}

struct FSRef {
    QByteArray path; // local 8-bit encoding, exact bytes
};

class CommUti {
public:
    // Size texts, decimal multiples (1 KB = 1000 bytes).
    static QString convertVolSpace(quint64 size);
    static QString longlongDiskSize(qint64 size);
    static QString longlongConvertVolSpace(qint64 size);
    static quint64 volSpaceFromString(const QString& text);

    // Tree size of a file or folder, data only, links not followed; 0 when it cannot be opened.
    static quint64 sizeOfFileRef(const FSRef& ref);

    // Product fonts, kept in the "StringMessage" resource.
    static QString getLightFontName();
    static QString getRegularFontName();
    static QString getBoldFontName();
    static void writLightFont(const QString& fontName);
    static void writRegularFont(const QString& fontName);
    static void writBoldFont(const QString& fontName);

    // Any out-parameter may be null.
    static void getSystemVersionMajor(quint32* major, quint32* minor, quint32* bugFix);
    // major * 100 + minor, e.g. 1009 for 10.9.5.
    static int getSystemVersion();
    static QString userName();

    // Blocks for up to the time-out: call it off the UI thread (see the async form).
    static bool isCanBeUseNetWork();
    static bool isCanBeUseNetWork(const QUrl& url, int timeoutMs);

    static bool isBelongRunningApp(const QString& bundleIdentifier);
    // Appends the junk locations of category index (0..4) by the platform's table.
    static void folderPath(int index, QList<platform::JunkLocation>& array);
    static QStringList applicationPaths();
    // The uninstaller's widget and plug-in folders, in walking order (the platform's inventory).
    static QStringList widgetPaths();
    static QStringList pluginPaths();

    static const QUrl& reachabilityProbeUrl();
};

// Size text whose smallest unit is the byte ("999 byte", then "1.00 KB", ...).
QString convertSize2String(quint64 size);

// File-manager helpers.
class FileManagerUtils {
public:
    // Size of a file or whole folder tree; a symbolic link gives its own size. 0 for a missing item.
    static quint64 fileSize(const QString& path);
    static bool isFileSymbolicLink(const QString& path);
    // Logs "Failed to create FSRef." when the item does not exist.
    static std::optional<FSRef> convertStringToFSRef(const QString& path);
};
