#pragma once
// A macOS system root with junk in every category, overlapping rules included, for user "tester".

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

struct MacJunkFixture {
    // Builds the tree below root (an existing, empty folder).
    explicit MacJunkFixture(const QString& root);
    // Removes the file whose name is not UTF-8, which QTemporaryDir cannot name.
    ~MacJunkFixture();

    QString root;
    QString home; // root + "/Users/tester"
    // The items each category must list (resolved paths) with their exact sizes.
    QList<QMap<QString, quint64>> expected;
    QString nonUtf8Item; // display form of the item whose name is not UTF-8
    QByteArray nonUtf8ItemBytes;
    QString runningAppCache; // the cache of the fake running application "com.running.app"

    static constexpr const char* kUser = "tester";
};
