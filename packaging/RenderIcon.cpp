// Build-time tool: renders an SVG icon to square PNGs for the hicolor icon theme.
//
//   brindle_render_icon ICON.svg NAME OUTDIR SIZE...
//
// Writes OUTDIR/SIZExSIZE/apps/NAME.png for each size.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Exit status 2 means bad arguments, 1 an unreadable SVG or a failed write. Sizes are handled in
// turn, so a bad one later in the list leaves the earlier PNGs on disk.
int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: brindle_render_icon ICON.svg NAME OUTDIR SIZE...\n");
        return 2;
    }
    // Rendering needs no screen: the build may run without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so the variable has to be set before it.
    QGuiApplication app(argc, argv);

    const QString svg = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "brindle_render_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QDir out(QString::fromLocal8Bit(argv[3]));
    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        // The upper bound keeps one image at 4096 x 4096 x 4 bytes, 64 MiB, at most.
        if (!ok || size <= 0 || size > 4096) {
            std::fprintf(stderr, "brindle_render_icon: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels; without this, areas the drawing leaves bare
        // would show garbage.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        // Both %1 take the same number: 48 gives "48x48/apps".
        const QString dir = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        // mkpath also succeeds when the folder already exists, so repeated runs overwrite their
        // files.
        if (!out.mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "brindle_render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
