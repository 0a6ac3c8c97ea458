// The process list has no order of its own: a header click sorts it, and the order holds through
// the next refresh of the rows.

#include "tools/processes/TaskManagerModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

TaskManagerInfo row(const QString& name, float memory, bool ticked = true)
{
    TaskManagerInfo r;
    r.name = name;
    r.app.name = name;
    r.memSize = memory;
    r.bIsSelected = ticked;
    return r;
}

QStringList names(const TaskManagerModel& model)
{
    QStringList out;
    for (const TaskManagerInfo& r : model.rows())
        out << r.name;
    return out;
}

TEST(TaskManagerSort, HeaderSortsAndTheOrderSurvivesARefresh)
{
    TaskManagerModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows({row("b", 300), row("c", 100, false), row("a", 200)});
    EXPECT_EQ(names(model), (QStringList{"b", "c", "a"})); // the system's order until asked

    const struct {
        int column;
        Qt::SortOrder order;
        QStringList expected;
    } cases[] = {
        {TaskManagerModel::Name, Qt::AscendingOrder, {"a", "b", "c"}},
        {TaskManagerModel::Size, Qt::DescendingOrder, {"b", "a", "c"}},
        {TaskManagerModel::ChcekBox, Qt::AscendingOrder, {"c", "b", "a"}}, // unticked first, ties kept
    };
    for (const auto& c : cases) {
        model.sort(c.column, c.order);
        EXPECT_EQ(names(model), c.expected) << c.column;
    }

    model.sort(TaskManagerModel::Size, Qt::DescendingOrder);
    QList<TaskManagerInfo> refreshed = model.rows();
    refreshed.append(row("d", 1000));
    model.setRows(refreshed);
    EXPECT_EQ(names(model), (QStringList{"d", "b", "a", "c"}));
}

} // namespace
