/*
 * A dialog that shows the file system as a tree and returns the chosen paths. The tree does not
 * read QFileSystemModel directly but through a proxy that rewrites headers and cell texts, so
 * indexes must be mapped whenever they pass between view and model. Folders load in the
 * background, which is why the start folder is opened step by step from a signal. The add button
 * follows the selection, and selectedPaths() reads that selection back.
 */
#include "tools/shredder/FileChooserPanel.h"

#include "common/CommUti.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The file system model's columns as the app writes them: Chinese headers, the app's size texts,
// dates in the Chinese short form (the model itself follows the system's locale).
class ChooserColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QString titles[] = {QStringLiteral("名称"), QStringLiteral("大小"),
                                         QStringLiteral("类型"), QStringLiteral("修改日期")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return titles[section];
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Icons and other roles, and the name column as a whole, stay as the source model gives
        // them; only the display text of the other columns is replaced.
        if (role != Qt::DisplayRole || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        // The cast holds because the panel's constructor sets a QFileSystemModel as the source;
        // another source model would break it.
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case 1:
            // Folders show a dash, since the size recorded for a folder itself says nothing about
            // its contents.
            return files->isDir(source) ? QStringLiteral("--")
                                        : CommUti::convertVolSpace(quint64(info.size()));
        case 2:
            if (files->isDir(source))
                return QStringLiteral("文件夹");
            return info.suffix().isEmpty() ? QStringLiteral("文件") : info.suffix() + QStringLiteral(" 文件");
        case 3:
            return QLocale(QLocale::Chinese, QLocale::China)
                .toString(info.lastModified(), QStringLiteral("yyyy/MM/dd HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

} // namespace

FileChooserPanel::FileChooserPanel(QWidget* parent, const QString& startFolder)
    : QDialog(parent, Qt::Sheet), m_model(new QFileSystemModel(this)), m_view(new QTreeView(this)),
      m_add(new QPushButton(QStringLiteral("添加"), this))
{
    setObjectName(QStringLiteral("FileChooserPanel"));
    setWindowTitle(QStringLiteral("添加"));
    resize(620, 420);
    // QDir::System keeps entries such as FIFOs, sockets and device files in the list.
    m_model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); // no hidden items
    m_model->setRootPath(QStringLiteral("/"));
    m_model->setReadOnly(true);
    auto* columns = new ChooserColumns(this);
    columns->setSourceModel(m_model);
    m_view->setModel(columns);
    // With "/" as the root index, the top rows are the contents of "/" and not a single row for
    // it. The index comes from the source model, so it is mapped to the proxy first.
    m_view->setRootIndex(columns->mapFromSource(m_model->index(QStringLiteral("/"))));
    if (startFolder != QLatin1String("/")) {
        // Folders load in the background: open the way to the start folder as each one arrives.
        const QString target = QDir::cleanPath(startFolder);
        connect(m_model, &QFileSystemModel::directoryLoaded, this, [this, target](const QString& dir) {
            // Only the target and the folders above it matter. The added slash makes the prefix
            // end at a whole name: for target "/home/ann", "/home" is tested as "/home/" and
            // matches, while "/ho" becomes "/ho/" and does not. "/" already ends in a slash and
            // gets no second one.
            if (dir != target &&
                !target.startsWith(dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/')))
                return;
            const auto* proxy = static_cast<const QIdentityProxyModel*>(m_view->model());
            const QModelIndex index = proxy->mapFromSource(m_model->index(target));
            // A row shows only when every folder above it is expanded, so the parents are opened
            // up to the invalid index at the top before the view scrolls to the target. This
            // repeats for each folder that arrives on the way, as rows loaded later can shift the
            // target.
            for (QModelIndex i = index.parent(); i.isValid(); i = i.parent())
                m_view->expand(i);
            m_view->expand(index);
            m_view->scrollTo(index, QAbstractItemView::PositionAtTop);
        });
        m_model->index(target); // starts loading the folders on the way
    }
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Every column whole in the panel's width: the name takes what the others leave.
    QHeaderView* header = m_view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->resizeSection(1, 80);
    header->resizeSection(2, 70);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);

    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    m_add->setDefault(true);
    // Nothing is selected at first; the selectionChanged handler below enables the button and
    // disables it again when the selection becomes empty.
    m_add->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &QDialog::accept);
    // Must come after setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_add->setEnabled(m_view->selectionModel()->hasSelection()); });
}

QStringList FileChooserPanel::selectedPaths() const
{
    QStringList paths;
    // One index per selected row, taken from column 0; selectedIndexes() would give every path
    // once per column.
    QModelIndexList rows = m_view->selectionModel()->selectedRows(0);
    // The selection model keeps no screen order, so the rows are sorted by their vertical position
    // in the view.
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
        return m_view->visualRect(a).top() < m_view->visualRect(b).top();
    });
    const auto* proxy = static_cast<const QIdentityProxyModel*>(m_view->model());
    for (const QModelIndex& index : rows)
        paths << m_model->filePath(proxy->mapToSource(index));
    return paths;
}
