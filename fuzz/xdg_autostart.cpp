// Fuzz target: the login items of a session's autostart folders. The input is a user entry and a
// system entry of the same file name (which the user entry hides), cut at a NUL byte.

#include "fuzz/FuzzSupport.h"
#include "platform/linux/XdgAutostart.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QList<QByteArray> parts = fuzz::split(data, size, 2);
    const QStringList folders = platform::XdgAutostart::autostartFolders();
    for (int i = 0; i < 2 && i < folders.size(); ++i) {
        const QString path = folders[i] + QStringLiteral("/fuzz.desktop");
        if (parts[i].isEmpty())
            QFile::remove(path);
        else
            fuzz::writeFile(path, parts[i]);
    }
    (void)platform::XdgAutostart().snapshot();
    return 0;
}
