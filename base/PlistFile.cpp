/*
 * Converts between property lists and Qt values by way of libplist's node tree. Reading goes from
 * read to parse, which screens the bytes with holdsNulText, lets libplist build the tree, copies
 * it with toVariant and frees it. Writing goes from writeAtomically to toXml, where fromVariant
 * builds the tree to be serialised. The results own their data, so no node outlives the call that
 * made it.
 */
#include "base/PlistFile.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <plist/plist.h>

#include <cstdlib>

namespace PlistFile {
namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr qint64 kPlistEpochOffset = 978307200;

// Copies the node and everything below it; the tree stays the caller's to free. A node type
// without a case gives an invalid QVariant.
QVariant toVariant(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        // libplist 2.2 keeps every integer as 64 bits of two's complement; property lists in
        // the wild hold signed values, so that is how we read them.
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return qint64(v);
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return d;
    }
    case PLIST_STRING: {
        char* s = nullptr;
        // libplist hands out an allocated copy, which has to be freed here.
        plist_get_string_val(node, &s);
        QString out = QString::fromUtf8(s ? s : "");
        std::free(s);
        return out;
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t len = 0;
        plist_get_data_val(node, &d, &len);
        QByteArray out(d, qsizetype(len));
        std::free(d);
        return out;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // A stored 0 becomes 978307200000 ms, which is 2001-01-01 00:00 UTC. The offset is a
        // qint64, so the sum is made in 64 bits; microseconds are cut to milliseconds.
        return QDateTime::fromMSecsSinceEpoch((kPlistEpochOffset + sec) * 1000 + usec / 1000, Qt::UTC);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            list.append(toVariant(plist_array_get_item(node, i)));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            // A null key marks the end. The key is an allocated copy to free, while value still
            // belongs to the tree.
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), toVariant(value));
            std::free(key);
        }
        std::free(it);
        return map;
    }
    default:
        return {};
    }
}

// Builds a new tree that the caller frees. Children belong to the array or dictionary they are
// added to, so freeing the root frees them too.
plist_t fromVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        // A negative number is passed on as its 64-bit pattern, the form that toVariant casts back
        // to qint64.
        return plist_new_uint(uint64_t(v.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return plist_new_uint(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return plist_new_data(b.constData(), uint64_t(b.size()));
    }
    case QMetaType::QDateTime: {
        // Milliseconds since 2001, split in two: 1500 ms becomes 1 s and 500000 µs.
        const qint64 ms = v.toDateTime().toMSecsSinceEpoch() - kPlistEpochOffset * 1000;
        return plist_new_date(int32_t(ms / 1000), int32_t((ms % 1000) * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t arr = plist_new_array();
        for (const QVariant& item : v.toList())
            plist_array_append_item(arr, fromVariant(item));
        return arr;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), fromVariant(it.value()));
        return dict;
    }
    default:
        // Other types are written as their text; an invalid value becomes an empty string.
        return plist_new_string(v.toString().toUtf8().constData());
    }
}

// Whether a text of the list holds a NUL character: libplist 2.2 builds such a key or string and
// then aborts the process when it is read. XML cannot hold one at all; in a binary list every
// text object (ASCII or UTF-16) is looked at. A list whose tables do not add up is left to libplist,
// which rejects it.
bool holdsNulText(const QByteArray& data)
{
    if (!data.startsWith("bplist00"))
        return data.contains('\0');
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const quint64 size = quint64(data.size());
    auto bigEndian = [&](quint64 at, quint64 n, quint64* out) {
        // at is compared with size first, so size - at cannot wrap, and no sum that could overflow
        // is needed.
        if (n < 1 || n > 8 || at > size || n > size - at)
            return false;
        quint64 v = 0;
        for (quint64 i = 0; i < n; ++i)
            v = v << 8 | p[at + i];
        *out = v;
        return true;
    };
    // The trailer: offset size at -26, object count at -24, offset table position at -8.
    quint64 count = 0, table = 0;
    // The shortest list is the 8-byte magic plus a 32-byte trailer; the size test comes first so
    // that the subtractions from size cannot wrap.
    if (size < 8 + 32 || !bigEndian(size - 24, 8, &count) || !bigEndian(size - 8, 8, &table))
        return false;
    const quint64 offsetSize = p[size - 26];
    // Dividing the room left avoids count * offsetSize, which could overflow for a huge count.
    // After this check every table entry lies inside the data.
    if (offsetSize < 1 || offsetSize > 8 || table >= size || count > (size - table) / offsetSize)
        return false;
    for (quint64 i = 0; i < count; ++i) {
        quint64 at = 0;
        if (!bigEndian(table + i * offsetSize, offsetSize, &at) || at >= size)
            continue;
        const int type = p[at] >> 4; // 5: ASCII, 6: UTF-16 big-endian
        if (type != 5 && type != 6)
            continue;
        // The low four bits are the length: 0x53 is an ASCII text of 3 characters.
        quint64 length = p[at] & 0xF, start = at + 1;
        if (length == 0xF) { // the length follows as an integer object
            if (start >= size || (p[start] >> 4) != 1)
                continue;
            // The integer's low four bits give its width as a power of two. For 5F 10 14, n is 1,
            // length is 20 and the text starts 3 bytes after the marker. A width above 8 is
            // refused by bigEndian.
            const quint64 n = quint64(1) << (p[start] & 0xF);
            if (!bigEndian(start + 1, n, &length))
                continue;
            start += 1 + n;
        }
        // The length counts characters, so a UTF-16 text of 3 takes 6 bytes.
        const quint64 unit = type == 6 ? 2 : 1;
        if (start > size || length > (size - start) / unit)
            continue;
        // In UTF-16 both bytes must be zero: 'A' is 00 41 and does not count as a NUL.
        for (quint64 j = 0; j < length; ++j)
            if (p[start + j * unit] == 0 && (unit == 1 || p[start + j * unit + 1] == 0))
                return true;
    }
    return false;
}

} // namespace

std::optional<QVariant> parse(const QByteArray& data)
{
    if (data.isEmpty() || holdsNulText(data))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    // A root that is still null is how a failed parse shows.
    if (!root)
        return std::nullopt;
    QVariant out = toVariant(root);
    plist_free(root);
    return out;
}

std::optional<QVariant> read(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(f.readAll());
}

QVariantMap readDictionary(const QString& path)
{
    const auto root = read(path);
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return {};
    return root->toMap();
}

QByteArray toXml(const QVariant& root)
{
    plist_t node = fromVariant(root);
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(node, &xml, &len);
    // Copied before libplist's buffer is freed.
    QByteArray out(xml, qsizetype(len));
    plist_to_xml_free(xml);
    plist_free(node);
    return out;
}

bool writeAtomically(const QString& path, const QVariant& root)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray xml = toXml(root);
    // Leaving without commit makes QSaveFile discard its temporary file, so an existing file at
    // path stays as it was.
    if (f.write(xml) != xml.size())
        return false;
    return f.commit();
}

} // namespace PlistFile
