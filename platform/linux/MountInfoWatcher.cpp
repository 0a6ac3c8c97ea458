#include "platform/linux/MountInfoWatcher.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// mountinfo writes blank, tab, newline and backslash as \ooo.
QByteArray unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

MountInfoWatcher::MountInfoWatcher(QString table, QObject* parent)
    : MountWatcher(parent), m_table(std::move(table))
{
    m_fd = ::open(QFile::encodeName(m_table).constData(), O_RDONLY | O_CLOEXEC);
    m_mounted = mountPoints(readTable());
    if (m_fd >= 0) {
        // The kernel marks the table's descriptor with POLLPRI after every mount or unmount.
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MountInfoWatcher::tableChanged);
    }
}

MountInfoWatcher::~MountInfoWatcher()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray MountInfoWatcher::readTable() const
{
    if (m_fd < 0) {
        QFile f(m_table);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reading the descriptor to its end from the start clears the POLLPRI mark.
    QByteArray all;
    char buffer[16384];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, offset);
        if (n <= 0)
            break;
        all.append(buffer, n);
        offset += n;
    }
    return all;
}

QSet<QString> MountInfoWatcher::mountPoints(const QByteArray& mountinfo)
{
    QSet<QString> out;
    QSet<QByteArray> devices; // major:minor of the mounts counted so far
    for (qsizetype start = 0; start < mountinfo.size();) {
        qsizetype end = mountinfo.indexOf('\n', start);
        if (end < 0)
            end = mountinfo.size();
        const QByteArrayView line = QByteArrayView(mountinfo).sliced(start, end - start);
        start = end + 1;
        // "id parent major:minor root mount-point options [optional fields] - type source
        // super-options": only what a device holds is a volume. Memory and kernel file systems,
        // overlays and network shares come and go with containers, sandboxes and test runs, and
        // no disk list shows them; nor does a bind mount of a folder of a device already mounted
        // (its root is not "/"): a view into that volume. A device's first mount counts whatever
        // its root, as a btrfs subvolume mounted alone. Most lines are not a device's, and the
        // table is read again at each change anywhere: those are passed over before any split.
        const qsizetype separator = line.indexOf(" - ");
        if (separator < 0)
            continue;
        const QByteArrayView afterType = line.sliced(separator + 3);
        const qsizetype typeEnd = afterType.indexOf(' ');
        if (typeEnd < 0 || !afterType.sliced(typeEnd + 1).startsWith("/dev/"))
            continue;
        const QList<QByteArray> fields = line.first(separator).toByteArray().split(' ');
        if (fields.size() < 6)
            continue;
        if (fields[3] != "/" && devices.contains(fields[2]))
            continue;
        devices.insert(fields[2]);
        out.insert(QFile::decodeName(unescape(fields[4])));
    }
    return out;
}

void MountInfoWatcher::tableChanged()
{
    const QSet<QString> now = mountPoints(readTable());
    for (const QString& point : now) {
        if (!m_mounted.contains(point))
            emit didMount(point);
    }
    for (const QString& point : std::as_const(m_mounted)) {
        if (!now.contains(point))
            emit didUnmount(point);
    }
    m_mounted = now;
}

} // namespace platform
