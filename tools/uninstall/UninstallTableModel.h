#pragma once
// The uninstaller's table: the shown rows of the screen, one column per identifier ("CheckBox",
// "appname", "version", "Size", "system", "bundleID", "uninstall"). It reads the screen's lists
// and asks the screen for a size the first time a "Size" cell is shown. UI thread only.

#include "tools/uninstall/AMAppItem.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class UninstallTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CheckBox, AppName, Version, Size, System, BundleID, Uninstall, ColumnCount };
    static QString identifier(int column);

    UninstallTableModel(const QList<AMAppItemPtr>* rows, QObject* parent);

    // Whether a record is ticked; called when a check box is drawn.
    void setTickedTest(std::function<bool(const AMAppItemPtr&)> test) { m_ticked = std::move(test); }
    // Called when a "Size" cell is about to show a record whose size was never asked for.
    void setSizeRequest(std::function<void(const AMAppItemPtr&)> request)
    {
        m_sizeRequest = std::move(request);
    }
    void setNameHeader(const QString& text);
    QString nameHeader() const { return m_nameHeader; }

    // A row's uninstall button was clicked: it shows its pressed image from now on.
    void setUninstallPressed(const AMAppItemPtr& item);
    bool isUninstallPressed(const AMAppItemPtr& item) const;

    // The rows changed as a whole, one row was appended, one row's cells changed.
    void reload();
    void rowAppended();
    void rowChanged(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const QList<AMAppItemPtr>* m_rows;
    int m_shownRows = 0;
    QString m_nameHeader;
    std::function<bool(const AMAppItemPtr&)> m_ticked;
    std::function<void(const AMAppItemPtr&)> m_sizeRequest;
    std::vector<std::weak_ptr<AMAppItem>> m_pressed; // records whose row button was clicked
};
