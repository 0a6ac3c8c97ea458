// The screenshot option, run as the user would run it.

#include "tests/support/FakePlatform.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct AppRun {
    int exitCode;
    QByteArray err;
};

AppRun runApp(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM"); // the option must pick the offscreen platform itself
    env.insert("BRINDLE_RESOURCE_DIR", fake::isolatedResourceDir());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRINDLE_APP), args);
    if (!p.waitForFinished(60000))
        return {-1, "timed out"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
}

bool greenish(QRgb c) { return qGreen(c) > qRed(c) + 20 && qGreen(c) > qBlue(c) + 20; }

// Whether the navigation row at y has green in it (the selected cell's icon, title and background).
bool rowIsSelected(const QImage& img, int y)
{
    for (int x = 50; x < 170; ++x) // right of the icons (the toggle icon is green in every state)
        if (greenish(img.pixel(x, y)))
            return true;
    return false;
}

TEST(Screenshot, RendersTheMainWindowWithTheChosenToolSelected)
{
    QTemporaryDir dir;
    for (int tool : {0, 5}) {
        const QString file = dir.filePath(QStringLiteral("shot%1.png").arg(tool));
        const AppRun r = runApp({"--tool", QString::number(tool), "--screenshot", file});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QImage img(file);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), 940);
        // Find the cell rows by their green; the selected one is the tool's.
        QList<int> greenRows;
        for (int y = 0; y < img.height(); ++y)
            if (rowIsSelected(img, y))
                greenRows << y;
        ASSERT_FALSE(greenRows.isEmpty());
        const int span = greenRows.last() - greenRows.first();
        EXPECT_LE(span, 40) << "only one cell is highlighted";
        if (tool == 5)
            EXPECT_GT(greenRows.first(), 200);
        else
            EXPECT_LT(greenRows.first(), 120);
    }
}

TEST(Screenshot, RefusesABadToolId)
{
    QTemporaryDir dir;
    const AppRun r = runApp({"--tool", "12", "--screenshot", dir.filePath("x.png")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("usage"));
}

} // namespace
