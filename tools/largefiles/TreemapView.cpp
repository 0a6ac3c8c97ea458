/*
 * Keeps a cached list of cells for the folder on view and serves painting, hovering and clicks
 * from it. Model signals, a resize or a change of folder merely mark the cache stale and drop the
 * hovered index; the next call of cells() lays the tree out again. The mouse handlers therefore
 * ask cellIndexAt() first and index m_cells afterwards, within the same event. The folder on view
 * and the selection are held as lists of names and looked up from the root at each use, so a
 * removed node leaves no dangling pointer behind.
 */
#include "tools/largefiles/TreemapView.h"

#include "common/CommUti.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/FileTreeModel.h"
#include "tools/largefiles/RootNodeArr.h"
#include "widgets/AppAppearance.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The 14 pixels of header match the strip paintEvent writes folder names into (1 pixel down, 13
// high), so the two have to change together. A folder needs 28 pixels a side to show its content,
// so the strip takes at most half of its height.
Treemap::Options mapOptions()
{
    Treemap::Options options;
    options.minFolderSide = 28;
    options.header = 14;
    return options;
}

} // namespace

TreemapView::TreemapView(FileTreeModel* model, RootNodeArr* tree, QWidget* parent)
    : QWidget(parent), m_model(model), m_tree(tree)
{
    setObjectName(QStringLiteral("treemap"));
    setMouseTracking(true);
    setMinimumSize(200, 150);
    // Qt does not clear the background of an opaque widget, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frame.setSingleShot(true);
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));

    // Before a change the cells may point at nodes about to go: stale at once. After it, one repaint
    // per frame however many batches the scan hands over.
    auto stale = [this] {
        m_stale = true;
        m_hovered = -1;
    };
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, stale);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, stale);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TreemapView::treeReset);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TreemapView::treeChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TreemapView::treeChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TreemapView::treeChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, &TreemapView::treeChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &TreemapView::treeChanged);
}

void TreemapView::treeChanged()
{
    m_stale = true;
    m_hovered = -1;
    // A running timer is left alone. Restarting it with every batch would put the repaint off for
    // as long as batches arrive less than 16 ms apart.
    if (!m_frame.isActive())
        m_frame.start();
}

void TreemapView::treeReset()
{
    m_folder.clear();
    m_selected.clear();
    m_hasSelection = false;
    m_stale = true;
    m_hovered = -1;
    emit shownFolderChanged();
}

// Walks up to the root and puts each name in front, so item c in folder b in folder a gives [a, b,
// c]. The root is left out: it and null both give an empty list, which is why m_hasSelection
// exists beside m_selected.
QList<QByteArray> TreemapView::componentsOf(const FileNode* node)
{
    QList<QByteArray> components;
    for (; node && !node->isRoot(); node = node->parentNode())
        components.prepend(node->nameBytes());
    return components;
}

// Goes down one level per name with a linear search among the children. An empty list gives the
// root, which is null without a tree; a name that is no longer there gives null.
const FileNode* TreemapView::resolve(const QList<QByteArray>& components) const
{
    const FileNode* node = m_tree->root();
    for (const QByteArray& name : components) {
        const FileNode* next = nullptr;
        for (int row = 0; node && row < node->childCount() && !next; ++row)
            if (node->child(row)->nameBytes() == name)
                next = node->child(row);
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

// Falls back to the root when the names lead nowhere or to something that is not a folder.
// m_folder itself stays, so the folder is shown again if it comes back.
const FileNode* TreemapView::shownFolder() const
{
    const FileNode* folder = resolve(m_folder);
    return folder && (folder->isRoot() || folder->isDirectory()) ? folder : m_tree->root();
}

void TreemapView::showFolder(const FileNode* folder)
{
    if (!folder || !(folder->isRoot() || folder->isDirectory()))
        return;
    m_folder = componentsOf(folder);
    m_stale = true;
    m_hovered = -1;
    update();
    emit shownFolderChanged();
}

bool TreemapView::showParentFolder()
{
    if (m_folder.isEmpty())
        return false;
    m_folder.removeLast();
    m_stale = true;
    m_hovered = -1;
    update();
    emit shownFolderChanged();
    return true;
}

void TreemapView::setSelectedNode(const FileNode* node)
{
    m_hasSelection = node != nullptr;
    m_selected = componentsOf(node);
    update();
}

const QList<Treemap::Cell>& TreemapView::cells()
{
    if (m_stale) {
        const FileNode* folder = shownFolder();
        const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
        m_cells = folder ? Treemap::layout(*folder, bounds, mapOptions()) : QList<Treemap::Cell>();
        m_stale = false;
    }
    return m_cells;
}

QColor TreemapView::colourOf(Treemap::FileKind kind)
{
    using Treemap::FileKind;
    using AppAppearance::Tone;
    switch (kind) {
    case FileKind::Folder:
        return AppAppearance::color(Tone::KindFolder);
    case FileKind::Image:
        return AppAppearance::color(Tone::KindImage);
    case FileKind::Video:
        return AppAppearance::color(Tone::KindVideo);
    case FileKind::Audio:
        return AppAppearance::color(Tone::KindAudio);
    case FileKind::Archive:
        return AppAppearance::color(Tone::KindArchive);
    case FileKind::Document:
        return AppAppearance::color(Tone::KindDocument);
    case FileKind::Code:
        return AppAppearance::color(Tone::KindCode);
    case FileKind::Program:
        return AppAppearance::color(Tone::KindProgram);
    case FileKind::Merged:
        return AppAppearance::color(Tone::KindMerged);
    case FileKind::Other:
        break;
    }
    return AppAppearance::color(Tone::KindOther);
}

void TreemapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor surface = AppAppearance::color(AppAppearance::Tone::Surface);
    painter.fillRect(rect(), surface);
    const QList<Treemap::Cell>& all = cells();
    const FileNode* selected = m_hasSelection ? resolve(m_selected) : nullptr;
    QFont labelFont = font();
    labelFont.setPixelSize(10);
    painter.setFont(labelFont);
    const QFontMetrics metrics(labelFont);
    painter.setPen(QPen(surface, 1)); // the gaps between the cells
    auto fillOf = [](const Treemap::Cell& cell) {
        const QColor fill = colourOf(cell.kind);
        // darker(100) leaves a colour as it is, so folders at depth 0 keep the plain tone; at
        // depth 5 the factor is 130, a brightness divided by 1.3.
        return cell.kind == Treemap::FileKind::Folder ? fill.darker(100 + 6 * cell.depth) : fill;
    };
    for (const Treemap::Cell& cell : all) {
        painter.setBrush(fillOf(cell));
        painter.drawRect(cell.rect);
    }
    // Names where they fit: folders in their header strip, files in their middle.
    painter.setBrush(Qt::NoBrush);
    // A second pass, since a later cell lies on top of an earlier one and could paint over a name
    // written in the first.
    for (const Treemap::Cell& cell : all) {
        if (!cell.node || cell.rect.width() < 40 || cell.rect.height() < 14)
            continue;
        const bool folder = cell.kind == Treemap::FileKind::Folder;
        painter.setPen(AppAppearance::textOn(fillOf(cell)));
        const QRectF textRect =
            folder ? QRectF(cell.rect.left() + 3, cell.rect.top() + 1, cell.rect.width() - 6, 13)
                   : cell.rect.adjusted(3, 0, -3, 0);
        painter.drawText(
            textRect, folder ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter,
            metrics.elidedText(cell.node->displayName(), Qt::ElideMiddle, int(textRect.width())));
    }
    if (m_hovered >= 0 && m_hovered < all.size()) {
        painter.setPen(QPen(AppAppearance::color(AppAppearance::Tone::Text), 1));
        painter.drawRect(all[m_hovered].rect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (selected) {
        for (const Treemap::Cell& cell : all) {
            if (cell.node == selected) {
                painter.setPen(QPen(AppAppearance::color(AppAppearance::Tone::Accent), 2));
                painter.drawRect(cell.rect.adjusted(1, 1, -1, -1));
                break;
            }
        }
    }
}

void TreemapView::resizeEvent(QResizeEvent* event)
{
    m_stale = true;
    m_hovered = -1;
    QWidget::resizeEvent(event);
}

int TreemapView::cellIndexAt(const QPointF& point)
{
    return Treemap::cellAt(cells(), point);
}

void TreemapView::mouseMoveEvent(QMouseEvent* event)
{
    const int index = cellIndexAt(event->position());
    if (index != m_hovered) {
        m_hovered = index;
        update();
    }
    if (index < 0) {
        QToolTip::hideText();
        return;
    }
    const Treemap::Cell& cell = m_cells[index];
    const QString where = cell.node ? cell.node->path() : cell.folder->path();
    const QString what = cell.node ? where : QStringLiteral("%1 中的 %2 个小项目").arg(where).arg(cell.items);
    QToolTip::showText(event->globalPosition().toPoint(),
                       QStringLiteral("%1\n%2").arg(what, CommUti::convertVolSpace(cell.bytes)), this);
}

void TreemapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int index = cellIndexAt(event->position());
    if (index < 0)
        return;
    const Treemap::Cell& cell = m_cells[index];
    // A click on a merged cell selects the folder around it. For merged items directly below the
    // root that would be the root itself, which the map does not let a click select.
    const FileNode* node = cell.node ? cell.node : cell.folder;
    if (node->isRoot())
        return;
    setSelectedNode(node);
    emit itemClicked(node);
}

// Qt delivers the first press to mousePressEvent, so a folder is already selected when it is
// opened here.
void TreemapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = cellIndexAt(event->position());
    if (index < 0)
        return;
    const Treemap::Cell& cell = m_cells[index];
    if (cell.node && cell.node->isDirectory())
        showFolder(cell.node);
}

void TreemapView::leaveEvent(QEvent* event)
{
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
    QWidget::leaveEvent(event);
}
