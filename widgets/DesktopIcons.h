#pragma once
// Applications and files in their real icons from the desktop's icon theme. UI thread.

#include <QIcon>
#include <QString>

namespace DesktopIcons {

// Points the toolkit at the desktop's icon theme (as the platform reports it; "hicolor" below
// it) and at the XDG data folders' icons/ and pixmaps/ as they are now. Called at start; again
// after the environment changed.
void install();

// An application's icon from its desktop entry's Icon= value: an image file, a theme name or
// a file in pixmaps/; else the icon of the program file at path; else the app's own artwork.
QIcon appIcon(const QString& iconName, const QString& path = {});

// A file's or folder's icon: the theme's icon for its type (links are not followed).
QIcon fileIcon(const QString& path);
// The same from what a list already knows, without touching the disk: the type by the name.
QIcon iconForName(const QString& fileName, bool isDirectory);

} // namespace DesktopIcons
