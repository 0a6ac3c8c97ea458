#include "tools/shredder/RemoveFileAndFolder.h"

#include "app/Log.h"
#include "app/WorkPool.h"
#include "platform/Platform.h"
#include "tools/shredder/EraseLevel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>

#include <cerrno>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool lstatPath(const QString& path, struct stat* st)
{
    return ::lstat(native(path).constData(), st) == 0;
}

bool isEmptyFolder(const QString& path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

int removeVisited(const char* path, const struct stat*, int flag, struct FTW*)
{
    // Depth-first and physical: links are removed, never followed.
    const int rc = flag == FTW_DP ? ::rmdir(path) : ::unlink(path);
    return rc == 0 || errno == ENOENT ? 0 : -1;
}

// Removes a file, link or whole folder without following links or leaving the file system.
bool removePlainly(const QString& path)
{
    struct stat st;
    if (!lstatPath(path, &st))
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(native(path).constData()) == 0;
    return ::nftw(native(path).constData(), removeVisited, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) == 0 &&
           !QFileInfo::exists(path);
}

// What the platform calls deletable: the folder holding the item lets us remove entries.
bool isDeletableFileAtPath(const QString& path)
{
    const QString parent = QFileInfo(path).absolutePath();
    return ::access(native(parent).constData(), W_OK | X_OK) == 0;
}

bool isRefusedPath(const QString& path)
{
    return path.isEmpty() || QDir::cleanPath(path) == QLatin1String("/");
}

void appendContents(const QString& folder, FileObjList* out)
{
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const FileObjPtr entry = FileObj::fileObjWithPath(folder + QLatin1Char('/') + name, false);
        if (entry->isDir && entry->type == QLatin1String("Folder") && !isEmptyFolder(entry->url))
            appendContents(entry->url, out);
        out->append(entry);
    }
}

} // namespace

RemoveFileAndFolder::RemoveFileAndFolder(QObject* parent) : QObject(parent) {}

RemoveFileAndFolder::~RemoveFileAndFolder()
{
    if (m_pEraser) {
        m_pEraser->disconnect(this);
        m_pEraser->kill();
        m_pEraser->waitForFinished(5000);
    }
}

FileObjList RemoveFileAndFolder::eraseListFor(const FileObjList& records)
{
    FileObjList list;
    for (const FileObjPtr& record : records) {
        if (!record->isSelect)
            continue;
        if (record->isDir && QFileInfo(record->url).suffix() != QLatin1String("app"))
            appendContents(record->url, &list);
        list.append(record);
    }
    return list;
}

FileObjList RemoveFileAndFolder::checkErased(const FileObjList& records)
{
    FileObjList checked;
    for (const FileObjPtr& record : records) {
        if (!record->isSelect)
            continue;
        struct stat st;
        record->failStr = lstatPath(record->url, &st) ? QStringLiteral("Failed") : QStringLiteral("Erased");
        checked.append(record);
    }
    return checked;
}

int RemoveFileAndFolder::getEraserTimes()
{
    return EraseLevel::storedPassCount();
}

bool RemoveFileAndFolder::checkPermissions(const QString& path)
{
    const QByteArray p = native(path);
    const int fd = ::open(p.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == EACCES)
        return ::fchmodat(AT_FDCWD, p.constData(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0;
    if (fd >= 0)
        ::close(fd);
    return true;
}

void RemoveFileAndFolder::benginToTraskWithArr(const FileObjList& arr)
{
    m_deleteErrorArr.clear();
    m_allFilesArr = arr;
    m_isCancel = false;
    m_running = true;
    m_idx = 0;
    if (m_delegate && !m_allFilesArr.isEmpty())
        m_delegate->removeProgress(m_allFilesArr.size() == 1 ? 30.0f : 0.0f, m_allFilesArr.first()->url);
    if (m_allFilesArr.isEmpty()) {
        m_idx = -1; // so the step below ends the run
        nextEntryLater();
        return;
    }
    runTaskWithPath();
}

void RemoveFileAndFolder::isCancel()
{
    m_isCancel = true;
    if (m_pEraser && m_pEraser->state() != QProcess::NotRunning)
        m_pEraser->terminate();
}

void RemoveFileAndFolder::fail(const FileObjPtr& entry)
{
    entry->failStr = QStringLiteral("Fail");
    if (m_delegate)
        m_delegate->haveFailEraser();
}

void RemoveFileAndFolder::runTaskWithPath()
{
    if (m_idx < 0 || m_idx >= m_allFilesArr.size())
        return;
    const FileObjPtr entry = m_allFilesArr.at(m_idx);
    m_filePathStr = entry->url;
    blog("-------::%@", m_filePathStr);

    struct stat st;
    const bool exists = lstatPath(m_filePathStr, &st);
    if (isRefusedPath(m_filePathStr)) {
        m_deleteErrorArr.append(entry);
        fail(entry);
        nextEntryLater();
    } else if (exists && S_ISDIR(st.st_mode)) {
        m_deleteErrorArr.append(entry);
        if ((entry->isDir && isEmptyFolder(m_filePathStr)) || m_filePathStr.endsWith(QLatin1String(".app"))) {
            removePlainly(m_filePathStr);
            entry->failStr = QStringLiteral("Success");
        } else {
            fail(entry); // something inside it could not be erased
        }
        nextEntryLater();
    } else if (entry->size > 0) {
        startSrm(entry);
    } else {
        const bool removed = removePlainly(m_filePathStr);
        blog(removed ? "rm file sec %@" : "rm file fail %@", m_filePathStr);
        m_deleteErrorArr.append(entry);
        if (removed)
            entry->failStr = QStringLiteral("Success");
        else
            fail(entry);
        nextEntryLater();
    }
}

void RemoveFileAndFolder::startSrm(const FileObjPtr& entry)
{
    const QString srm = platform::current().resources().pathForResource(QStringLiteral("srm"), QString());
    const QString flag = EraseLevel::flagForPassCount(getEraserTimes());

    platform::FileSystems& fileSystems = platform::current().fileSystems();
    if (fileSystems.isImmutable(m_filePathStr) && !fileSystems.clearImmutable(m_filePathStr))
        blog("--immutable flag stays--------%@", m_filePathStr);

    m_deleteErrorArr.append(entry);
    if (!QFileInfo(srm).isExecutable()) {
        blog("--srm missing--------%@", srm);
        fail(entry);
        nextEntryLater();
        return;
    }
    m_pEraser = new QProcess(this);
    m_pEraser->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_pEraser, &QProcess::finished, this, [this] { srmEnded(true); });
    // Queued: a start failure may be reported from inside start(), before this entry is judged.
    connect(
        m_pEraser, &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                srmEnded(false);
        },
        Qt::QueuedConnection);
    m_pEraser->start(srm, {flag, m_filePathStr});

    if (isDeletableFileAtPath(m_filePathStr) && checkPermissions(m_filePathStr)) {
        entry->failStr = QStringLiteral("Success");
    } else {
        blog("--没有权限--------%@", m_filePathStr);
        fail(entry);
    }
}

void RemoveFileAndFolder::srmEnded(bool launched)
{
    QProcess* process = m_pEraser;
    if (!process)
        return;
    const FileObjPtr entry = m_deleteErrorArr.last();
    // srm's own verdict counts too: an item still in place was not erased, whatever the
    // permission check said (a stop leaves the current item too).
    const bool succeeded =
        launched && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    struct stat st;
    if (!succeeded && lstatPath(entry->url, &st) && entry->failStr != QLatin1String("Fail")) {
        blog("--srm failed--------%@ %@", entry->url, QString::fromLocal8Bit(process->readAll()).trimmed());
        fail(entry);
    }
    process->disconnect(this);
    process->deleteLater();
    m_pEraser = nullptr;
    doneErasing();
}

void RemoveFileAndFolder::nextEntryLater()
{
    // Through the event loop: a long run of plain removals neither freezes the UI nor nests calls.
    QMetaObject::invokeMethod(this, &RemoveFileAndFolder::doneErasing, Qt::QueuedConnection);
}

void RemoveFileAndFolder::doneErasing()
{
    ++m_idx;
    if (m_idx > 0 && m_idx < m_allFilesArr.size() && !m_isCancel) {
        const int percent = int(m_idx * 100 / m_allFilesArr.size());
        if (m_delegate)
            m_delegate->removeProgress(float(percent), m_allFilesArr.at(m_idx)->url);
        runTaskWithPath();
        return;
    }
    // srm has synced every file it wrote; the plain removals are flushed without holding the UI.
    longWorkPool()->start([] { ::sync(); });
    m_running = false;
    if (m_delegate)
        m_delegate->removeObjEnd(m_deleteErrorArr);
}
