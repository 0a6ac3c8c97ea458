#pragma once
// One row of the disk manager's table: a group header ("Type" only), or a volume with its icon,
// name, type, "free / total" sizes and, on the selected row, the six action buttons. It only
// draws: the controller fills it and decides every button's state. UI thread.

#include <QHash>
#include <QWidget>

class QLabel;
class QPushButton;

class DiskCellView : public QWidget {
    Q_OBJECT
public:
    // The buttons' identifiers, in their order on the row.
    static const QStringList& buttonIdentifiers();

    explicit DiskCellView(QWidget* parent = nullptr);

    void showHeader(const QString& text);
    // Fills the volume's sub-views; buttons show only when selected.
    void showVolume(const QString& icon, const QString& name, const QString& type, const QString& freeSize,
                    const QString& size, bool selected);

    QLabel* field(const QString& identifier) const; // "Type", "name", "type", "size", "icon"
    QPushButton* button(const QString& identifier) const { return m_buttons.value(identifier); }
    QString iconName() const { return m_iconName; }
    bool isSelected() const { return m_selected; }

signals:
    void pressed();
    void buttonClicked(const QString& identifier);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_header;
    QLabel* m_icon;
    QLabel* m_name;
    QLabel* m_type;
    QLabel* m_size;
    QWidget* m_buttonRow;
    QHash<QString, QPushButton*> m_buttons;
    QString m_iconName;
    bool m_selected = false;
    bool m_isHeader = false;
};
