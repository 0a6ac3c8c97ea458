// Whether the desktop's portal serves a file chooser: the service, a session bus and a backend with
// the chooser meant for the running desktop, all read from data folders made by the test.

#include "platform/PortalFileDialogs.h"

#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    bool service;       // the portal's D-Bus service file is installed
    const char* portal; // the backend's description (none when empty)
    bool conf;          // a gnome-portals.conf chooses the backends
    const char* desktop;
    bool bus;
    bool expected;
};

TEST(PortalFileDialogs, AChooserIsThereOnlyWhenTheServiceABusAndABackendForThisDesktopAre)
{
    const char* gnomeChooser =
        "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.gtk\n"
        "Interfaces=org.freedesktop.impl.portal.FileChooser;org.freedesktop.impl.portal.Print;\n"
        "UseIn=gnome\n";
    const char* settingsOnly = "[portal]\nInterfaces=org.freedesktop.impl.portal.Settings;\nUseIn=gnome\n";
    const char* noUseIn = "[portal]\nInterfaces=org.freedesktop.impl.portal.FileChooser;\n";
    const Case cases[] = {
        {"a gnome backend on gnome", true, gnomeChooser, false, "GNOME", true, true},
        {"one of several desktop names", true, gnomeChooser, false, "ubuntu:GNOME", true, true},
        {"another desktop", true, gnomeChooser, false, "KDE", true, false},
        {"no desktop name", true, gnomeChooser, false, "", true, false},
        {"no session bus", true, gnomeChooser, false, "GNOME", false, false},
        {"no portal service", false, gnomeChooser, false, "GNOME", true, false},
        {"a backend without the chooser", true, settingsOnly, false, "GNOME", true, false},
        {"no backend", true, "", false, "GNOME", true, false},
        {"backends chosen by the desktop's configuration", true, noUseIn, true, "GNOME", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir local, system;
        if (c.service)
            TestEnv::writeFile(system.filePath("dbus-1/services/org.freedesktop.portal.Desktop.service"),
                               "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\n");
        if (*c.portal)
            TestEnv::writeFile(system.filePath("xdg-desktop-portal/portals/backend.portal"), c.portal);
        if (c.conf)
            TestEnv::writeFile(system.filePath("xdg-desktop-portal/gnome-portals.conf"),
                               "[preferred]\ndefault=gtk\n");
        EXPECT_EQ(platform::portalFileChooserAvailable({local.path(), system.path()},
                                                       QString::fromLatin1(c.desktop), c.bus),
                  c.expected);
    }
}

} // namespace
