/*
 * Builds the count-and-size sentences shown around a removal, taking the size text from CommUti so
 * that the figures match at each stage.
 */
#include "common/RemovalSummary.h"

#include "common/CommUti.h"

QString RemovalSummary::concerns(qsizetype items, quint64 bytes)
{
    return QStringLiteral("共%1项，大小：%2").arg(items).arg(CommUti::convertVolSpace(bytes));
}

QString RemovalSummary::progress(qsizetype done, qsizetype items, quint64 bytes, const QString& verb)
{
    // Each arg call fills the lowest-numbered marker left, so the calls must follow the marker
    // order: verb, done, items, size.
    return QStringLiteral("已%1%2/%3项，%4")
        .arg(verb)
        .arg(done)
        .arg(items)
        .arg(CommUti::convertVolSpace(bytes));
}

QString RemovalSummary::freed(qsizetype items, quint64 bytes, const QString& verb)
{
    return QStringLiteral("已%1%2项，释放%3磁盘空间。")
        .arg(verb)
        .arg(items)
        .arg(CommUti::convertVolSpace(bytes));
}

QString RemovalSummary::trashQuestion()
{
    return QStringLiteral("确定要将所选项目移到回收站吗？之后可以从回收站恢复。");
}

QString RemovalSummary::trashed(qsizetype items, quint64 bytes)
{
    return QStringLiteral("已将%1项（%2）移到回收站，清空回收站后才会释放磁盘空间。")
        .arg(items)
        .arg(CommUti::convertVolSpace(bytes));
}
