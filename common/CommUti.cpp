/*
 * Turns byte counts into size texts and back, and answers small questions about the system, its
 * files and its running applications. The size texts share twoDecimals, which fixes their
 * rounding; volSpaceFromString reads such a text back, within the precision of its two decimals.
 * The system queries go through platform::current(), so a platform must be installed before they
 * are called. File sizes pass through an FSRef, which is made after lstat has found the item, and
 * TreeSize then measures the path it holds.
 */
#include "common/CommUti.h"

#include "base/Log.h"
#include "common/NetFetch.h"
#include "common/StringMessage.h"
#include "base/TreeSize.h"
#include "platform/Platform.h"

#include <QFile>

#include <cctype>
#include <charconv>
#include <sys/stat.h>

namespace {

// Single precision on purpose: the texts must read exactly as the product always showed them.
QString twoDecimals(float value, const char* unit)
{
    return QString::asprintf("%0.2f %s", double(value), unit);
}

QString floatFamily(quint64 size)
{
    // A float carries about seven significant digits, so large sizes are already rounded here. The
    // unit is chosen from the exact integer instead, which is why 999999 stays in KB and reads
    // "1000.00 KB" after rounding.
    const float f = float(size);
    if (size <= 999'999ULL)
        return twoDecimals(f / 1000.0f, "KB");
    if (size <= 999'999'999ULL)
        return twoDecimals(f / 1000000.0f, "MB");
    // GB is the largest unit of this family: five million million bytes read "5000.00 GB".
    // longlongDiskSize is the one that goes on to TB.
    return twoDecimals(f / 1000000000.0f, "GB");
}


} // namespace

// There is no byte unit here, so 500 reads "0.50 KB" and 0 reads "0.00 KB".
QString CommUti::convertVolSpace(quint64 size) { return floatFamily(size); }

QString convertSize2String(quint64 size)
{
    if (size <= 999)
        return QString::asprintf("%llu byte", static_cast<unsigned long long>(size));
    return floatFamily(size);
}

QString CommUti::longlongDiskSize(qint64 size)
{
    // The division is done in double and narrowed to float just before printing, unlike in
    // floatFamily, so the two can differ in the last digit. Negative sizes pass the first test and
    // print as bytes: -5 gives "-5 byte".
    const double d = double(size);
    if (size <= 999)
        return QString::asprintf("%.0f byte", d);
    if (size <= 999'999LL)
        return twoDecimals(float(d / 1000.0), "KB");
    if (size <= 999'999'999LL)
        return twoDecimals(float(d / 1000000.0), "MB");
    if (size <= 999'999'999'999LL)
        return twoDecimals(float(d / 1000000000.0), "GB");
    return twoDecimals(float(d / 1000000000000.0), "TB");
}

QString CommUti::longlongConvertVolSpace(qint64 size) { return longlongDiskSize(size); }

// Expects a number, one separator and a two-letter unit. "1.50 GB" splits into "1.50" and "GB" and
// gives 1500000000. "999 byte" gives 0, because its last two letters, "te", are no known unit.
quint64 CommUti::volSpaceFromString(const QString& text)
{
    if (text.isEmpty() || text.size() < 3)
        return 0;
    // The number is read in single precision, like the texts were made.
    const QByteArray number = text.left(text.size() - 3).toUtf8();
    // std::from_chars accepts neither leading white space nor a plus sign, so both are stepped
    // over by hand. It also ignores the locale, so the decimal separator must be a point.
    const char* p = number.constData();
    const char* end = p + number.size();
    while (p < end && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (p < end && *p == '+')
        ++p;
    float value = 0;
    if (std::from_chars(p, end, value).ec != std::errc())
        value = 0;
    if (value == 0)
        return 0;

    // The comparison is exact and case-sensitive, so "kb" ends in 0.
    const QStringView unit = QStringView(text).right(2);
    double multiplier = 0;
    if (unit == u"KB")
        multiplier = 1e3;
    else if (unit == u"MB")
        multiplier = 1e6;
    else if (unit == u"GB")
        multiplier = 1e9;
    else if (unit == u"TB")
        multiplier = 1e12;
    else
        return 0;
    // from_chars also reads "inf" and "nan", so the product need not be finite. The range test
    // below has to come before the cast, as converting a double that does not fit an integer is
    // undefined.
    const double product = double(value) * multiplier;
    // Not a number, negative, or past any byte count (2^64): no text we print.
    if (!(product > 0) || product >= 18446744073709551616.0)
        return 0;
    return quint64(product);
}

quint64 CommUti::sizeOfFileRef(const FSRef& ref) { return TreeSize::measure(ref.path).bytes; }

QString CommUti::getLightFontName() { return StringMessage::value(QStringLiteral("FontLight")).toString(); }
QString CommUti::getRegularFontName() { return StringMessage::value(QStringLiteral("FontRegular")).toString(); }
QString CommUti::getBoldFontName() { return StringMessage::value(QStringLiteral("FontBold")).toString(); }
void CommUti::writLightFont(const QString& fontName) { StringMessage::setValue(QStringLiteral("FontLight"), fontName); }
void CommUti::writRegularFont(const QString& fontName)
{
    StringMessage::setValue(QStringLiteral("FontRegular"), fontName);
}
void CommUti::writBoldFont(const QString& fontName) { StringMessage::setValue(QStringLiteral("FontBold"), fontName); }

void CommUti::getSystemVersionMajor(quint32* major, quint32* minor, quint32* bugFix)
{
    const platform::SystemInfo& sys = platform::current().system();
    quint32 maj = 0, min = 0, bug = 0;
    qint32 packed = 0;
    long err = sys.gestalt(platform::fourCC("sysv"), &packed);
    // Up to 0x103F the packed value holds the version as hexadecimal digits: 0x1039 gives major 10
    // * 1 + 0, minor 3 and bugFix 9. One digit cannot hold a part above 15, so larger values are
    // read through the three separate selectors.
    if (err == 0 && packed <= 0x103F) {
        maj = 10 * (quint32(packed) >> 12) + ((quint32(packed) >> 8) & 0xF);
        min = (quint32(packed) >> 4) & 0xF;
        bug = quint32(packed) & 0xF;
    } else {
        qint32 v1 = 0, v2 = 0, v3 = 0;
        err = sys.gestalt(platform::fourCC("sys1"), &v1);
        // Each selector is asked for only while the previous ones succeeded, so one failure
        // discards all three parts and leaves its code in err for the log.
        if (err == 0)
            err = sys.gestalt(platform::fourCC("sys2"), &v2);
        if (err == 0)
            err = sys.gestalt(platform::fourCC("sys3"), &v3);
        if (err == 0) {
            maj = quint32(v1);
            min = quint32(v2);
            bug = quint32(v3);
        } else {
            blog("Unable to obtain system version: %ld", err);
            // The out-parameters are filled even on failure, with 10.0.0. The caller gets no error
            // back; the log line is the only sign.
            maj = 10;
            min = 0;
            bug = 0;
        }
    }
    if (major)
        *major = maj;
    if (minor)
        *minor = min;
    if (bugFix)
        *bugFix = bug;
}

int CommUti::getSystemVersion()
{
    quint32 major = 0, minor = 0;
    getSystemVersionMajor(&major, &minor, nullptr);
    // The minor part is padded to two digits so that versions compare as numbers: 10.9 becomes
    // 1009, below 1015 for 10.15, and 11.0 becomes 1100.
    const QString minorText = minor >= 10 ? QString::asprintf("%u", minor) : QString::asprintf("0%u", minor);
    const QString text = QString::asprintf("%u", major) + minorText;
    blog("verSion----------%@", text);
    return text.toInt();
}

QString CommUti::userName() { return platform::current().system().userName(); }

const QUrl& CommUti::reachabilityProbeUrl()
{
    // Built once, on first use, and kept until the process ends, so the returned reference stays
    // valid.
    static const QUrl url(QStringLiteral("https://www.brindlemac.app/"));
    return url;
}

bool CommUti::isCanBeUseNetWork() { return isCanBeUseNetWork(reachabilityProbeUrl(), 5000); }

bool CommUti::isCanBeUseNetWork(const QUrl& url, int timeoutMs)
{
    // Any answer from the server counts, whatever its status.
    return NetFetch::answers(url, timeoutMs);
}

bool CommUti::isBelongRunningApp(const QString& bundleIdentifier)
{
    const auto apps = platform::current().workspace().runningApplications();
    // Identifiers are compared exactly, including case.
    return std::any_of(apps.cbegin(), apps.cend(),
                       [&](const platform::RunningApp& a) { return a.bundleIdentifier == bundleIdentifier; });
}

void CommUti::folderPath(int index, QList<platform::JunkLocation>& array)
{
    platform::current().junkLocations().folderPath(index, array);
}

QStringList CommUti::applicationPaths() { return platform::current().paths().applicationPaths(); }

QStringList CommUti::widgetPaths() { return platform::current().appInventory().segmentPaths(1); }

QStringList CommUti::pluginPaths() { return platform::current().appInventory().segmentPaths(2); }

quint64 FileManagerUtils::fileSize(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st;
    // Links are dealt with before measuring: for a link, lstat reports the length of the target
    // path it stores, not the size of what it points to.
    if (!encoded.isEmpty() && lstat(encoded.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return quint64(st.st_size);
    // This looks the item up again, so one that is missing, or that vanished since the check
    // above, is logged and counts as 0.
    const auto ref = convertStringToFSRef(path);
    if (!ref)
        return 0;
    return TreeSize::measure(ref->path).bytes;
}

bool FileManagerUtils::isFileSymbolicLink(const QString& path)
{
    struct stat st;
    const QByteArray encoded = QFile::encodeName(path);
    return !encoded.isEmpty() && lstat(encoded.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<FSRef> FileManagerUtils::convertStringToFSRef(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st;
    // lstat does not follow a final link, so a link whose target is gone still gets a reference.
    if (encoded.isEmpty() || lstat(encoded.constData(), &st) != 0) {
        blog("Failed to create FSRef.");
        return std::nullopt;
    }
    // The reference holds path bytes, not an open handle. The item can still be replaced or
    // removed before the reference is used.
    return FSRef{encoded};
}
