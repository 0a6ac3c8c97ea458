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

    // With the trash kept (TrashPreference): the confirmation's question, and the line once done.
    // The trash still holds the items, so no space is claimed as freed.
    static QString trashQuestion();
    // "已将3项（1.20 MB）移到回收站，清空回收站后才会释放磁盘空间。"
    static QString trashed(qsizetype items, quint64 bytes);
};
