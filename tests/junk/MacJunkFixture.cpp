/*
 * Builds a fake macOS system root on disk together with the list of items a junk scan of it must
 * report. The constructor works category by category: it writes files of known sizes and then
 * fills the matching entry of expected, so a file and its number have to be changed together.
 * Files written without an entry in expected are the negative cases, for instance a file reached
 * only through a link. The destructor removes the one file whose name is not valid UTF-8.
 */
#include "tests/junk/MacJunkFixture.h"

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A link counts with the length of its target text in encoded bytes, which is the size lstat
// reports for it: a link to "/t/outside" counts 10.
quint64 linkSize(const QString& target)
{
    return quint64(QFile::encodeName(target).size());
}

} // namespace

MacJunkFixture::MacJunkFixture(const QString& r) : root(r), home(r + QStringLiteral("/Users/tester"))
{
    using TestEnv::writeSizedFile;
    // One map per category, 0 to 4; the assignments below index into entries that must exist
    // already.
    expected.resize(5);
    const QString h = home;

    // Category 0. The user's Logs folder lists CoreSimulator and JetBrains as whole items, so the
    // entries-of rules for their insides (CoreSimulator here, JetBrains in category 1) add nothing.
    writeSizedFile(h + "/Library/Logs/app.log", 100);
    writeSizedFile(h + "/Library/Logs/CoreSimulator/sim.log", 50);
    writeSizedFile(h + "/Library/Logs/JetBrains/idea.log", 40);
    // asl is listed by its own entries-of rule before /private/var/log lists it as a whole.
    writeSizedFile(r + "/private/var/log/system.log", 10);
    writeSizedFile(r + "/private/var/log/asl/a.asl", 20);
    // DiagnosticReports and adobegc.log are reached by their own rules and by /Library/Logs.
    writeSizedFile(r + "/Library/Logs/DiagnosticReports/crash.ips", 30);
    writeSizedFile(r + "/Library/Logs/adobegc.log", 5);
    writeSizedFile(r + "/private/var/folders/bh/tmp1", 6);
    // A folder listed whole stands under its own path with the sum of its contents: asl carries
    // the 20 bytes of a.asl, and a.asl has no entry of its own.
    expected[0] = {{h + "/Library/Logs/app.log", 100},
                   {h + "/Library/Logs/CoreSimulator", 50},
                   {h + "/Library/Logs/JetBrains", 40},
                   {r + "/private/var/folders/bh/tmp1", 6},
                   {r + "/private/var/log/asl", 20},
                   {r + "/private/var/log/system.log", 10},
                   {r + "/Library/Logs/DiagnosticReports", 30},
                   {r + "/Library/Logs/adobegc.log", 5}};

    // Category 1: the Caches folder is both an entries-of rule and a folder rule.
    writeSizedFile(h + "/Library/Caches/com.example.app/blob", 1000);
    // This hidden entry is expected with its 3 bytes, unlike .partial in the Dropbox cache further
    // down.
    writeSizedFile(h + "/Library/Caches/.hidden", 3);
    TestEnv::symlink(r + "/outside", h + "/Library/Caches/link");
    writeSizedFile(r + "/outside/big", 100000); // reached only through the link: not counted
    // Has no entry in expected: the cache of a running application must not be listed, although it
    // lies right beside caches that are.
    runningAppCache = h + "/Library/Caches/com.running.app";
    writeSizedFile(runningAppCache + "/data", 7);
    // The bytes 0xff and 0xfe never occur in UTF-8, so a QString cannot be relied on to lead back
    // to this file. The raw bytes are kept for open here and for unlink in the destructor.
    nonUtf8ItemBytes = QFile::encodeName(h + "/Library/Caches/") + "\xff\xfe.bin";
    const int fd = ::open(nonUtf8ItemBytes.constData(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) {
        [[maybe_unused]] auto n = ::write(fd, "1234", 4);
        ::close(fd);
    }
    nonUtf8Item = QFile::decodeName(nonUtf8ItemBytes);
    writeSizedFile(h + "/Library/Containers/com.x/Data/Library/Caches/E/f", 8);
    writeSizedFile(h + "/Library/Application Support/minecraft/launcher_log.log", 9);
    writeSizedFile(h + "/Library/Application Support/minecraft/.mixin.out", 1); // named: not skipped
    writeSizedFile(h + "/Library/Application Support/Microsoft/Teams/logs.txt", 2);
    // Lies beside logs.txt but is not expected, so a rule that took the whole Teams folder would
    // be noticed.
    writeSizedFile(h + "/Library/Application Support/Microsoft/Teams/settings.json", 2);
    writeSizedFile(h + "/Library/Application Support/Steam/logs/steam.log", 11);
    writeSizedFile(h + "/Dropbox/.dropbox.cache/blk", 5);
    writeSizedFile(h + "/Dropbox/.dropbox.cache/.partial", 5); // hidden entry of an entries-of rule
    expected[1] = {{h + "/Library/Caches/com.example.app", 1000},
                   {h + "/Library/Caches/link", linkSize(r + "/outside")},
                   {h + "/Library/Caches/.hidden", 3},
                   {nonUtf8Item, 4},
                   {h + "/Library/Containers/com.x/Data/Library/Caches/E/f", 8},
                   {h + "/Dropbox/.dropbox.cache/blk", 5},
                   {h + "/Library/Application Support/Steam/logs/steam.log", 11},
                   {h + "/Library/Application Support/Microsoft/Teams/logs.txt", 2},
                   {h + "/Library/Application Support/minecraft/launcher_log.log", 9},
                   {h + "/Library/Application Support/minecraft/.mixin.out", 1}};

    writeSizedFile(h + "/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/doc.pdf", 60);
    expected[2] = {{h + "/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/doc.pdf", 60}};

    // A volume keeps one trash folder per numeric user id, so the path needs the id of the process
    // running the test, not the name "tester".
    const QString uid = QString::number(getuid());
    writeSizedFile(r + "/Volumes/USB/.Trashes/" + uid + "/t", 11);
    writeSizedFile(h + "/.Trash/old.txt", 70);
    writeSizedFile(h + "/Library/Mobile Documents/.Trash/i", 12);
    expected[3] = {{r + "/Volumes/USB/.Trashes/" + uid + "/t", 11},
                   {h + "/.Trash/old.txt", 70},
                   {h + "/Library/Mobile Documents/.Trash/i", 12}};

    writeSizedFile(h + "/Library/Developer/Xcode/DerivedData/Proj/x", 13);
    expected[4] = {{h + "/Library/Developer/Xcode/DerivedData/Proj", 13}};
}

MacJunkFixture::~MacJunkFixture()
{
    ::unlink(nonUtf8ItemBytes.constData());
}
