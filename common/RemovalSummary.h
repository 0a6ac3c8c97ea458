#pragma once
// The count-and-size lines every removal shows: under a confirmation's own question, while a
// removal runs, and once it is done. Sizes are the app's size texts (CommUti::convertVolSpace).

#include <QString>

class RemovalSummary {
public:
    // "共3项，大小：1.20 MB" — what a confirmation concerns.
    static QString concerns(qsizetype items, quint64 bytes);
    // "已清理2/3项，1.20 MB" — how far a removal has come (verb as below).
    static QString progress(qsizetype done, qsizetype items, quint64 bytes, const QString& verb);
    // "已删除3项，释放1.20 MB磁盘空间。" — verb is what happened to the items ("删除", "擦除").
    static QString freed(qsizetype items, quint64 bytes, const QString& verb = QStringLiteral("删除"));
};
