// Fuzz target: an xdg-desktop-portal backend description (*.portal), read to decide whether the
// desktop's own file chooser serves this desktop. The input holds the description, then the
// desktop names (XDG_CURRENT_DESKTOP), cut at a NUL byte.

#include "fuzz/FuzzSupport.h"
#include "platform/PortalFileDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    static const QString share = [] {
        const QString dir = fuzz::scratch() + QStringLiteral("/share");
        fuzz::writeFile(dir + QStringLiteral("/dbus-1/services/org.freedesktop.portal.Desktop.service"), "");
        return dir;
    }();
    const QList<QByteArray> parts = fuzz::split(data, size, 2);
    fuzz::writeFile(share + QStringLiteral("/xdg-desktop-portal/portals/fuzz.portal"), parts[0]);
    (void)platform::portalFileChooserAvailable({share}, QString::fromUtf8(parts[1]), true);
    return 0;
}
