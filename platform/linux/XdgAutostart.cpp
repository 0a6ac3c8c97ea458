/*
 * Lists, adds and removes login items, which are .desktop files in the autostart folders of the
 * user and the system. Files of one name are gathered into a group across the folders, and each
 * group becomes one LoginItem, with the most important file deciding whether it is on. Adding and
 * removing start from a fresh reading and write only to the user's folder, so a system entry is
 * switched off by a user file of the same name. The watcher follows the same folders and reports
 * changes.
 */
#include "platform/linux/XdgAutostart.h"

#include "base/Log.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr qint64 kMaxEntrySize = 1 << 20; // larger files are no desktop entries
const QByteArray kSuffix = ".desktop";

QString configHome()
{
    const QString env = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or relative value counts as absent and gives ~/.config.
    return env.startsWith(QLatin1Char('/')) ? env : QDir::homePath() + QStringLiteral("/.config");
}

QStringList configDirs()
{
    QStringList dirs;
    for (const QString& d :
         qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (d.startsWith(QLatin1Char('/'))) // relative entries are invalid and ignored
            dirs << d;
    // A list holding nothing but relative entries ends up empty too and gets the default.
    return dirs.isEmpty() ? QStringList{QStringLiteral("/etc/xdg")} : dirs;
}

QStringList currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString messagesLocale()
{
    // The first variable that is not empty wins, in the POSIX order of precedence; an LC_ALL set
    // to nothing is passed over.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const QString v = qEnvironmentVariable(name); !v.isEmpty())
            return v;
    return {};
}

// One file of an entry, as read.
struct EntryFile {
    QString folder;
    bool user = false;
    std::optional<QByteArray> text; // none when unreadable or too large
};

// All files of one file name across the folders, most important first.
struct EntryGroup {
    QByteArray name;
    QList<EntryFile> files;
    // Needs at least one file. readGroups() creates a group only when it has a file to append, so
    // its groups meet this.
    QString sourcePath() const { return files.first().folder + QLatin1Char('/') + QFile::decodeName(name); }
    // Gives the most important system file, or null when only the user has the entry. The pointer
    // leads into files and is valid only while that list is unchanged.
    const EntryFile* systemFile() const
    {
        for (const EntryFile& f : files)
            if (!f.user)
                return &f;
        return nullptr;
    }
};

// The entry file name in the folder: false when it is no regular file (or gone); *text stays
// empty when it cannot be read or is too large to be an entry.
bool readEntry(int dirFd, const char* name, std::optional<QByteArray>* text)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO and O_NOCTTY keeps a terminal from becoming
    // ours; the kind of file is tested afterwards, on the open descriptor.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    if (fd < 0)
        return errno != ENOENT && ::fstatat(dirFd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && st.st_size <= kMaxEntrySize) {
        QByteArray data;
        char buf[16384];
        ssize_t n;
        // The size is checked again while reading because the file can grow after fstat(). Only a
        // clean end within the limit, with n at 0, hands the text over; a read error leaves it
        // empty.
        while ((n = ::read(fd, buf, sizeof buf)) > 0 && data.size() <= kMaxEntrySize)
            data.append(buf, n);
        if (n == 0 && data.size() <= kMaxEntrySize)
            *text = std::move(data);
    }
    ::close(fd);
    return regular;
}

QList<EntryGroup> readGroups()
{
    QMap<QByteArray, EntryGroup> groups; // sorted by the file name's bytes
    const QStringList folders = XdgAutostart::autostartFolders();
    for (qsizetype i = 0; i < folders.size(); ++i) {
        DIR* dir = ::opendir(QFile::encodeName(folders[i]).constData());
        if (!dir)
            continue;
        while (const dirent* e = ::readdir(dir)) {
            const QByteArray name(e->d_name);
            // A file called just ".desktop" has no name left and is skipped. Links and entries of
            // unknown type pass this test and are judged by readEntry().
            if (name.size() <= kSuffix.size() || !name.endsWith(kSuffix) || e->d_type == DT_DIR)
                continue;
            std::optional<QByteArray> text;
            if (!readEntry(::dirfd(dir), e->d_name, &text))
                continue;
            // Folders are visited in order of importance, so appending keeps each group's list
            // sorted that way. Only folder 0 is the user's.
            EntryGroup& g = groups[name];
            g.name = name;
            g.files.append({folders[i], i == 0, std::move(text)});
        }
        ::closedir(dir);
    }
    return groups.values();
}

// What an Exec line starts: the program of its first word, or what "xdg-open ARG" opens.
QString execTarget(const DesktopEntry& entry)
{
    if (!entry.contains(QStringLiteral("Exec")))
        return {};
    const std::optional<QStringList> words =
        DesktopEntry::splitCommandLine(entry.string(QStringLiteral("Exec")));
    if (!words || words->isEmpty())
        return {};
    const std::optional<QString> program = DesktopEntry::literalArgument(words->first());
    if (!program || program->isEmpty())
        return {};
    // "xdg-open /home/a/notes.pdf" yields /home/a/notes.pdf. entryTextFor() writes such lines for
    // documents and folders, so an item added for a path is found again under that path.
    if (words->size() == 2 && QFileInfo(*program).fileName() == QLatin1String("xdg-open")) {
        const std::optional<QString> opened = DesktopEntry::literalArgument(words->at(1));
        if (opened && opened->startsWith(QLatin1Char('/')) && QFileInfo::exists(*opened))
            return *opened;
    }
    // A program with a slash must be absolute and exist: "bin/tool" gives an empty result, while a
    // bare "tool" is searched for in PATH. On an empty result itemOf() shows the entry file
    // itself.
    if (program->contains(QLatin1Char('/')))
        return program->startsWith(QLatin1Char('/')) && QFileInfo::exists(*program) ? *program : QString();
    return QStandardPaths::findExecutable(*program);
}

// The entry that says what the group starts: the most important file that has an Exec line (a
// user file holding only Hidden=true borrows the rest from the system file).
std::optional<DesktopEntry> baseEntry(const EntryGroup& g)
{
    std::optional<DesktopEntry> first;
    for (const EntryFile& f : g.files) {
        std::optional<DesktopEntry> e = f.text ? DesktopEntry::parse(*f.text) : std::nullopt;
        // Compared by address to recognise the top file. Its parse result is kept for the case
        // that no file of the group has an Exec line.
        if (&f == &g.files.first())
            first = e;
        if (e && e->contains(QStringLiteral("Exec")))
            return e;
    }
    return first;
}

LoginItem itemOf(const EntryGroup& g, const QStringList& desktops, const QString& locale)
{
    LoginItem item;
    item.source = g.sourcePath();
    const EntryFile& top = g.files.first();
    const std::optional<DesktopEntry> own = top.text ? DesktopEntry::parse(*top.text) : std::nullopt;
    // When the top file does not parse, the lower ones are not asked: it takes precedence over
    // them, so their content would misstate what happens at login.
    const std::optional<DesktopEntry> base = own ? baseEntry(g) : std::nullopt;
    const QString fileName = QFile::decodeName(g.name);
    if (!own || !base) {
        // Unreadable, not UTF-8 or no entry at all: listed by its file name, removable.
        item.path = item.source;
        item.name = fileName;
        item.note = QStringLiteral("无法读取");
        return item;
    }
    const QString type = base->string(QStringLiteral("Type"));
    // A missing Type is treated as Application. Entries of another type keep an empty path here
    // and get the entry file's own path below.
    if (type.isEmpty() || type == QLatin1String("Application"))
        item.path = execTarget(*base);
    if (item.path.isEmpty())
        item.path = item.source;
    item.name = base->localeString(QStringLiteral("Name"), locale);
    if (item.name.isEmpty())
        item.name = fileName.chopped(kSuffix.size());
    item.iconName = base->localeString(QStringLiteral("Icon"), locale);
    // Read from the top file alone, not from base: a user file holding only Hidden=true must turn
    // the item off although its name and program come from the system file.
    item.enabled = !own->boolean(QStringLiteral("Hidden")) &&
                   own->string(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
    const QStringList only = base->stringList(QStringLiteral("OnlyShowIn"));
    const QStringList never = base->stringList(QStringLiteral("NotShowIn"));
    if (!DesktopEntry::isShownIn(only, never, desktops)) {
        // An unmanaged item is left alone by removeItemsWithPath() and does not count as present
        // for insertItem(). Its note takes the place of the one for a disabled item.
        item.managed = false;
        item.note = only.isEmpty() ? QStringLiteral("不在 %1 中启动").arg(never.join(QStringLiteral("、")))
                                   : QStringLiteral("仅在 %1 中启动").arg(only.join(QStringLiteral("、")));
    } else if (!item.enabled) {
        item.note = QStringLiteral("已停用");
    }
    return item;
}

// The user's autostart folder, reached without following a link at its last step; -1 when it
// is missing (and not to be made) or is a link.
int openUserFolder(bool create)
{
    const QString home = configHome();
    if (create && !QDir().mkpath(home))
        return -1;
    // The config folder itself may be reached through a link; only the last step, "autostart",
    // refuses one.
    const int parent = ::open(QFile::encodeName(home).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return -1;
    int fd = ::openat(parent, "autostart", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Makes the folder only when it was missing, then opens it with the same flags, so a link that
    // appeared in between is refused as well. The caller owns the returned descriptor and must
    // close it.
    if (fd < 0 && errno == ENOENT && create && ::mkdirat(parent, "autostart", 0755) == 0)
        fd = ::openat(parent, "autostart", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        blog("--autostart folder error ---::%@ %s", home, std::strerror(errno));
    ::close(parent);
    return fd;
}

// Writes data to name in the folder through a temporary file renamed in place. Without replace
// an existing name is left alone (EEXIST). Returns 0 or an errno value.
int writeAtomically(int dirFd, const QByteArray& name, const QByteArray& data, bool replace)
{
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        // The temporary name does not end in ".desktop", so readGroups() passes over it. It lies
        // in the target folder because a rename cannot cross file systems. A name already in use
        // leads to another random one, up to 16 tries.
        temp = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        fd = ::openat(dirFd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // fsync() comes before the rename, so the data is on disk before the final name points to it.
    // EIO stands in when a short write left no errno, since 0 would mean success.
    int error = done == data.size() && ::fsync(fd) == 0 ? 0 : (errno ? errno : EIO);
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error) {
        if (replace) {
            error = ::renameat(dirFd, temp.constData(), dirFd, name.constData()) == 0 ? 0 : errno;
        } else if (::renameat2(dirFd, temp.constData(), dirFd, name.constData(), RENAME_NOREPLACE) != 0) {
            // EEXIST, from here or from the link below, goes back to insertItem(), which then
            // tries the next number.
            error = errno;
            if (error == EINVAL ||
                error == ENOSYS) // the file system has no such rename: a link never replaces
                error = ::linkat(dirFd, temp.constData(), dirFd, name.constData(), 0) == 0 ? 0 : errno;
        }
    }
    ::unlinkat(dirFd, temp.constData(), 0); // gone after a rename; removes the leftover otherwise
    return error;
}

// A desktop file id made of the name: letters, digits, '-', '_' and '.' only.
QByteArray fileNameBase(const QString& path)
{
    // "/opt/My App.desktop" becomes "My-App". A name made only of non-ASCII characters turns into
    // dashes, loses them all below and ends as "login-item".
    QString base = QFileInfo(path).fileName();
    if (base.endsWith(QLatin1String(".desktop")))
        base.chop(8);
    QByteArray out;
    for (const QChar c : base) {
        const char a = c.toLatin1();
        out += (c.unicode() < 128 && (std::isalnum(uchar(a)) || a == '-' || a == '_' || a == '.')) ? a : '-';
    }
    // A leading dot would make the new entry a hidden file.
    while (out.startsWith('.') || out.startsWith('-'))
        out.remove(0, 1);
    return out.isEmpty() ? QByteArray("login-item") : out;
}

bool nameTaken(const QByteArray& name)
{
    struct stat st;
    // System folders count too, because a user file of the same name would override the system's
    // entry. lstat() also finds broken links, and an error other than ENOENT counts as taken, so
    // in doubt another name is chosen.
    for (const QString& folder : XdgAutostart::autostartFolders())
        if (::lstat((QFile::encodeName(folder) + '/' + name).constData(), &st) == 0 || errno != ENOENT)
            return true;
    return false;
}

// The text of a new entry that opens path.
QByteArray entryTextFor(const QString& path)
{
    // An application's own entry is copied with its name, icon and other keys, and switches that
    // would keep it off are reset. A .desktop file that fails the tests below is handled like an
    // ordinary file.
    if (path.endsWith(QLatin1String(".desktop"))) {
        QFile file(path);
        if (file.size() <= kMaxEntrySize && file.open(QIODevice::ReadOnly)) {
            QByteArray text = file.readAll();
            const std::optional<DesktopEntry> e = DesktopEntry::parse(text);
            if (e && e->contains(QStringLiteral("Exec")) &&
                e->string(QStringLiteral("Type")) == QLatin1String("Application")) {
                if (e->boolean(QStringLiteral("Hidden")))
                    text = DesktopEntry::withKey(text, QStringLiteral("Hidden"), QStringLiteral("false"));
                if (e->contains(QStringLiteral("X-GNOME-Autostart-enabled")))
                    text = DesktopEntry::withKey(text, QStringLiteral("X-GNOME-Autostart-enabled"),
                                                 QStringLiteral("true"));
                return text;
            }
        }
    }
    const QFileInfo info(path);
    QString exec = DesktopEntry::quoteArgument(path);
    // Folders and files without execute permission cannot be started themselves, so xdg-open hands
    // them to their default application.
    if (!(info.isFile() && info.isExecutable()))
        exec = QStringLiteral("xdg-open ") + exec;
    // The path is quoted for the command line first and escaped as a key value second;
    // execTarget() undoes these in the reverse order. Swapping them would garble paths with
    // special characters.
    return "[Desktop Entry]\nType=Application\nName=" + DesktopEntry::escapeString(info.fileName()).toUtf8() +
           "\nExec=" + DesktopEntry::escapeString(exec).toUtf8() + "\n";
}

// Emits listDidChange once per burst of changes in the watched folders.
class AutostartWatcher : public LoginItemsObserver {
public:
    AutostartWatcher()
    {
        m_coalesce.setSingleShot(true);
        // With an interval of 0 the timer fires when control returns to the event loop, and each
        // further change restarts it, so a burst ends in one signal.
        m_coalesce.setInterval(0);
        connect(&m_coalesce, &QTimer::timeout, this, [this] {
            // Watches are renewed before the signal: QFileSystemWatcher drops a file that was
            // deleted or replaced by a rename, and new entries are not watched yet.
            watch();
            emit listDidChange();
        });
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_coalesce, qOverload<>(&QTimer::start));
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_coalesce, qOverload<>(&QTimer::start));
        watch();
    }

private:
    // Each folder and its entries, or, for a missing folder, the nearest folder above it.
    void watch()
    {
        QSet<QString> wanted;
        for (const QString& folder : XdgAutostart::autostartFolders()) {
            QString at = folder;
            // With ~/.config/autostart missing, ~/.config is watched instead, and the creation of
            // the folder then shows as a change there. The climb stops at "/" at the latest.
            while (!QFileInfo(at).isDir() && at != QLatin1String("/"))
                at = QFileInfo(at).absolutePath();
            wanted.insert(at);
            if (at == folder)
                for (const QString& f : QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files))
                    wanted.insert(folder + QLatin1Char('/') + f);
        }
        QStringList gone;
        // remove() does two jobs: it tells whether a watched path is still wanted and takes it out
        // of the set. With a and b watched and b and c wanted, a goes to gone and only c remains
        // to be added.
        for (const QString& p : m_watcher.files() + m_watcher.directories())
            if (!wanted.remove(p))
                gone << p;
        if (!gone.isEmpty())
            m_watcher.removePaths(gone);
        if (!wanted.isEmpty())
            m_watcher.addPaths(QStringList(wanted.begin(), wanted.end()));
    }

    QFileSystemWatcher m_watcher;
    QTimer m_coalesce;
};

} // namespace

// The user's folder must stay first, as readGroups() takes index 0 for it. Paths are cleaned so
// that "/etc/xdg/" and "/etc/xdg" count once; a repeated folder would put the same file into a
// group twice.
QStringList XdgAutostart::autostartFolders()
{
    QStringList folders{configHome() + QStringLiteral("/autostart")};
    for (const QString& d : configDirs())
        if (const QString f = QDir::cleanPath(d) + QStringLiteral("/autostart"); !folders.contains(f))
            folders << f;
    return folders;
}

QList<LoginItem> XdgAutostart::snapshot() const
{
    const QStringList desktops = currentDesktops();
    const QString locale = messagesLocale();
    QList<LoginItem> items;
    for (const EntryGroup& g : readGroups())
        items.append(itemOf(g, desktops, locale));
    return items;
}

bool XdgAutostart::insertItem(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')) || !QFileInfo::exists(path))
        return false;
    const QByteArray text = entryTextFor(path);
    // Already started at login: nothing to add.
    EntryGroup probe{"probe.desktop", {{QString(), true, text}}};
    // The new text goes through the same itemOf() as the existing entries, so both sides compare
    // by what they start. For a given .desktop file that is its program, not the path passed in.
    const LoginItem wanted = itemOf(probe, currentDesktops(), messagesLocale());
    // Disabled items and those not shown on this desktop do not count, so a new entry under
    // another name is written beside them.
    for (const LoginItem& item : snapshot())
        if (item.enabled && item.managed && item.path == wanted.path)
            return true;
    const int dirFd = openUserFolder(true);
    if (dirFd < 0)
        return false;
    const QByteArray base = fileNameBase(path);
    int error = EEXIST;
    // Tries "tool.desktop", then "tool-2.desktop" and so on up to 999. A taken name leaves error
    // at EEXIST, and so does a file that appears between the check and the write; both lead to the
    // next number.
    for (int n = 1; error == EEXIST && n < 1000; ++n) {
        const QByteArray name = (n == 1 ? base : base + '-' + QByteArray::number(n)) + kSuffix;
        if (!nameTaken(name))
            error = writeAtomically(dirFd, name, text, false);
    }
    ::close(dirFd);
    if (error)
        blog("--add login item error ---::%@ %s", path, std::strerror(error));
    return error == 0;
}

int XdgAutostart::removeItemsWithPath(const QString& path)
{
    const QStringList desktops = currentDesktops();
    const QString locale = messagesLocale();
    int removed = 0;
    int dirFd = -1;
    for (const EntryGroup& g : readGroups()) {
        const LoginItem item = itemOf(g, desktops, locale);
        // Several entries can start the same path; each match is dealt with and counted
        // separately.
        if (item.path != path || !item.managed)
            continue;
        const EntryFile& top = g.files.first();
        const EntryFile* system = g.systemFile();
        // Only an entry with no system file beneath it is deleted. Deleting a user file that
        // covers one would bring the system's entry back at the next login.
        if (top.user && !system) {
            // The folder is opened at the first need and reused for later matches; -1 means not
            // opened yet. It is not created here, since the file to delete was just found in it.
            if (dirFd < 0 && (dirFd = openUserFolder(false)) < 0)
                break;
            if (::unlinkat(dirFd, g.name.constData(), 0) == 0)
                ++removed;
            else
                blog("--delete file error ---::%@ %s", item.source, std::strerror(errno));
            continue;
        }
        if (!item.enabled)
            continue; // the system entry is already off for this user
        // Off for this user only: a user entry of the same name with Hidden=true.
        const EntryFile& model = top.text && DesktopEntry::parse(*top.text) ? top : *system;
        const QByteArray text =
            model.text && DesktopEntry::parse(*model.text)
                ? DesktopEntry::withKey(*model.text, QStringLiteral("Hidden"), QStringLiteral("true"))
                : QByteArray("[Desktop Entry]\nType=Application\nHidden=true\n");
        if (dirFd < 0 && (dirFd = openUserFolder(true)) < 0)
            break;
        // Replaces an existing user file, whose other keys are kept when it was the model for the
        // text.
        if (const int error = writeAtomically(dirFd, g.name, text, true); error == 0)
            ++removed;
        else
            blog("--hide login item error ---::%@ %s", item.source, std::strerror(error));
    }
    if (dirFd >= 0)
        ::close(dirFd);
    return removed;
}

QString XdgAutostart::applicationsFolder() const
{
    QString env = qEnvironmentVariable("XDG_DATA_DIRS");
    if (env.isEmpty())
        env = QStringLiteral("/usr/local/share:/usr/share");
    // The first absolute data folder that has an "applications" subfolder wins; "/" is the answer
    // when none has.
    for (const QString& d : env.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (const QString f = d + QStringLiteral("/applications");
            d.startsWith(QLatin1Char('/')) && QFileInfo(f).isDir())
            return f;
    return QStringLiteral("/");
}

std::unique_ptr<LoginItemsObserver> XdgAutostart::addObserver()
{
    return std::make_unique<AutostartWatcher>();
}

} // namespace platform
