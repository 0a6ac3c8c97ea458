#pragma once
// Property lists (XML and binary) read into and written from Qt values through libplist.
// Dictionaries become QVariantMap, arrays QVariantList, strings QString, integers qint64
// (quint64 above INT64_MAX), reals double, Booleans bool, data QByteArray, dates QDateTime.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace PlistFile {

// The parsed root value, or nothing when the file is missing, unreadable or not a property list.
std::optional<QVariant> read(const QString& path);
std::optional<QVariant> parse(const QByteArray& data);

// The root dictionary; empty when the file is missing or malformed, or the root is not a dictionary.
QVariantMap readDictionary(const QString& path);

// Serialises as an XML property list.
QByteArray toXml(const QVariant& root);

// Writes atomically (temporary file + rename). False when the file could not be written.
bool writeAtomically(const QString& path, const QVariant& root);

} // namespace PlistFile
