/*
 * Builds a table of installed packages from dpkg's status file and works out which of them the
 * desktop session rests on. read() hands the file's bytes to parse(), which gathers one stanza at
 * a time, stores it if the package is installed, and ends with computeSession(), so a parsed
 * database is complete when it is returned. File ownership takes a separate path that uses no
 * table: owners() runs dpkg-query once for the whole list of paths, and parseOwners() turns its
 * lines into a map from path to package names.
 */
#include "platform/linux/DpkgDatabase.h"

#include "platform/CommandPath.h"

#include <QFile>
#include <QProcess>

namespace platform {
namespace {

// The programs a graphical session cannot run without; what they depend on is needed too.
const char* const kSessionComponents[] = {"gnome-shell",
                                          "gnome-session",
                                          "gnome-session-bin",
                                          "gnome-settings-daemon",
                                          "mutter",
                                          "gdm3",
                                          "gnome-control-center",
                                          "nautilus",
                                          "plasma-workspace",
                                          "plasma-desktop",
                                          "kwin-x11",
                                          "kwin-wayland",
                                          "systemsettings",
                                          "dolphin",
                                          "sddm",
                                          "xfce4-session",
                                          "xfce4-panel",
                                          "xfwm4",
                                          "xfdesktop4",
                                          "thunar",
                                          "xfce4-settings",
                                          "lightdm",
                                          "cinnamon",
                                          "cinnamon-session",
                                          "nemo",
                                          "mate-session-manager",
                                          "mate-panel",
                                          "marco",
                                          "caja",
                                          "lxqt-session",
                                          "lxsession",
                                          "openbox",
                                          "xserver-xorg-core",
                                          "xwayland",
                                          "dbus",
                                          "dbus-user-session",
                                          "policykit-1",
                                          "polkitd",
                                          "network-manager",
                                          "pulseaudio",
                                          "pipewire",
                                          "wireplumber",
                                          "xdg-desktop-portal",
                                          "systemd",
                                          "udisks2",
                                          "upower",
                                          "accountsservice",
                                          "gvfs"};

// "libc6:amd64" becomes "libc6". Names from dependency fields and from dpkg-query must lose the
// architecture, because the table is keyed by the bare Package field. A colon at position 0 has no
// name before it and is not cut.
QString stripArch(QString name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon > 0)
        name.truncate(colon);
    return name.trimmed();
}

// Alternatives are flattened into one list, since the field does not tell which of them is
// installed: "libc6 (>= 2.34), python3:any, exim4 | postfix" gives libc6, python3, exim4, postfix.
// Names that are not installed are sorted out later, in computeSession().
QStringList dependencyNames(const QString& field)
{
    QStringList out;
    for (const QString& clause : field.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        for (const QString& alternative : clause.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            QString name = alternative.trimmed();
            // The name ends at the first blank or at the bracket that opens a version,
            // architecture or profile restriction, so "libc6(>= 2.34)" is cut correctly even
            // without a blank.
            for (qsizetype i = 0; i < name.size(); ++i) {
                const QChar c = name[i];
                if (c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char('[') ||
                    c == QLatin1Char('<')) {
                    name.truncate(i);
                    break;
                }
            }
            name = stripArch(name);
            if (!name.isEmpty())
                out << name;
        }
    }
    return out;
}

// Patterns of dpkg-query -S: a backslash makes the next character literal.
QString exactPattern(const QString& path)
{
    // "/opt/a[1]" becomes "/opt/a\[1]", which matches that one path. The closing bracket needs no
    // backslash, because it means nothing once the opening one is literal.
    QString out;
    for (const QChar c : path) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

DpkgDatabase DpkgDatabase::read(const QString& adminDir)
{
    QFile file(adminDir + QStringLiteral("/status"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

DpkgDatabase DpkgDatabase::parse(const QByteArray& status)
{
    DpkgDatabase db;
    // These hold the stanza being read, together with pkg. Both dependency fields are added to
    // depends behind a comma, so "Pre-Depends: a" and "Depends: b" give ",a,b"; dependencyNames()
    // drops the empty part in front.
    QString name, state, depends, lastKey;
    DpkgPackage pkg;
    // Closes a stanza. The reset runs whether or not the package was stored, so that no field
    // leaks into the next one. Without a name it stores nothing, which makes repeated blank lines
    // and the call at the end of the input harmless.
    auto finish = [&] {
        // The blank before "installed" matters: "install ok installed" passes, while "install ok
        // half-installed" and "deinstall ok config-files" do not.
        if (!name.isEmpty() && state.endsWith(QLatin1String(" installed"))) {
            pkg.depends = dependencyNames(depends);
            db.m_packages.insert(name, pkg);
        }
        name.clear();
        state.clear();
        depends.clear();
        lastKey.clear();
        pkg = DpkgPackage();
    };
    for (const QByteArray& line : status.split('\n')) {
        if (line.trimmed().isEmpty()) {
            finish();
            continue;
        }
        // A line that starts with a blank continues the field above it. Only the dependency fields
        // are joined; the lines of a long Description are passed over here, so a colon in one is
        // not taken for a new field.
        if (line.startsWith(' ') || line.startsWith('\t')) {
            if (lastKey == QLatin1String("Depends") || lastKey == QLatin1String("Pre-Depends"))
                depends += QString::fromUtf8(line);
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        lastKey = QString::fromUtf8(line.left(colon));
        const QString value = QString::fromUtf8(line.mid(colon + 1)).trimmed();
        if (lastKey == QLatin1String("Package"))
            name = value;
        else if (lastKey == QLatin1String("Status"))
            state = value;
        else if (lastKey == QLatin1String("Version"))
            pkg.version = value;
        else if (lastKey == QLatin1String("Installed-Size"))
            pkg.installedKiB = value.toLongLong();
        else if (lastKey == QLatin1String("Priority"))
            pkg.priority = value;
        else if (lastKey == QLatin1String("Essential"))
            pkg.essential = value == QLatin1String("yes");
        else if (lastKey == QLatin1String("Depends") || lastKey == QLatin1String("Pre-Depends"))
            depends += QLatin1Char(',') + value;
    }
    // The last stanza may end with the file instead of a blank line.
    finish();
    // Has to wait until the whole file is read, as a package may depend on one whose stanza comes
    // later.
    db.computeSession();
    return db;
}

// Walks the dependency graph from the installed session components with a worklist. m_session
// doubles as the visited set, so dependency cycles end. A dependency name without an installed
// package of that name, such as a purely virtual one, is not followed.
void DpkgDatabase::computeSession()
{
    QStringList todo;
    for (const char* name : kSessionComponents) {
        if (m_packages.contains(QLatin1String(name)))
            todo << QLatin1String(name);
    }
    while (!todo.isEmpty()) {
        const QString name = todo.takeLast();
        if (m_session.contains(name))
            continue;
        m_session.insert(name);
        if (const DpkgPackage* p = package(name)) {
            for (const QString& dep : p->depends) {
                if (m_packages.contains(dep) && !m_session.contains(dep))
                    todo << dep;
            }
        }
    }
}

// The pointer leads into the table: it is valid only while this database lives and m_packages is
// not changed. computeSession() may hold one while it adds to m_session, because that is a
// different container.
const DpkgPackage* DpkgDatabase::package(const QString& name) const
{
    const auto it = m_packages.constFind(name);
    return it == m_packages.constEnd() ? nullptr : &it.value();
}

bool DpkgDatabase::isSystemPackage(const QString& name) const
{
    const DpkgPackage* p = package(name);
    if (!p)
        return false;
    return p->priority == QLatin1String("required") || p->priority == QLatin1String("important") ||
           p->essential || m_session.contains(name);
}

QHash<QString, QStringList> DpkgDatabase::owners(const CommandPath& commands, const QString& adminDir,
                                                 const QStringList& paths)
{
    // An empty result has several causes: no dpkg-query, no paths, a run that failed to start or
    // took over 30 seconds, or paths without owners. Callers cannot tell them apart.
    const QString program = commands.findExecutable(QStringLiteral("dpkg-query"));
    if (program.isEmpty() || paths.isEmpty())
        return {};
    QStringList args{QStringLiteral("--admindir=") + adminDir, QStringLiteral("-S"), QStringLiteral("--")};
    for (const QString& p : paths)
        args << exactPattern(p);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), commands.searchPath());
    // Keeps the output untranslated, since parseOwners() recognises diversion lines by their
    // English first word.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return parseOwners(process.readAllStandardOutput()); // exit 1 only says some path had no owner
}

QHash<QString, QStringList> DpkgDatabase::parseOwners(const QByteArray& output)
{
    QHash<QString, QStringList> out;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QLatin1String("diversion ")))
            continue;
        // Looks for a colon, a blank and the slash of an absolute path, so the architecture colon
        // in "a, b:amd64: /usr/x" is passed over. The packages are then a and b, and sep + 2
        // starts the path at its slash.
        const qsizetype sep = line.indexOf(QLatin1String(": /"));
        if (sep <= 0)
            continue;
        QStringList packages;
        for (const QString& p : line.left(sep).split(QLatin1Char(','), Qt::SkipEmptyParts))
            packages << stripArch(p);
        // Appends, because the same path may come on more than one line.
        out[line.mid(sep + 2)] += packages;
    }
    return out;
}

} // namespace platform
