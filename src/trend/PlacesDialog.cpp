/*
 * Edits a list of JournalPlace entries in a three-column table: a name, a crossing style chosen
 * from a combo box in the cell, and a required tick. setPlaces fills the table through addRow,
 * which stores each style's number under Qt::UserRole beside its text. The delegate reads and
 * writes that role, and places() reads it back when the list is collected. The Add, Remove and
 * Default buttons edit the rows in place; Default replaces them all with defaultPlaces().
 */
#include "trend/PlacesDialog.h"

#include "session/WalkTest.h"
#include "trend/texts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QString text(const char* t) { return QString::fromUtf8(t); }

// The crossing style picked from its list, in the cell itself: the table stays one Tab stop.
class StyleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        // Items 0 to WalkStyles − 1 in order, so a combo index equals the style number kept in
        // UserRole.
        for (int s = 0; s < WalkStyles; ++s)
            box->addItem(styleText(s));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Opens on the cell's stored style number.
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::UserRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const int style = static_cast<QComboBox*>(editor)->currentIndex();
        // Both roles are written: UserRole for places(), DisplayRole for the text the cell shows.
        model->setData(index, style, Qt::UserRole);
        model->setData(index, styleText(style), Qt::DisplayRole);
    }
};
}  // namespace

PlacesDialog::PlacesDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(text(PLACES_TITLE));
    auto* hint = new QLabel(text(PLACES_HINT), this);
    hint->setWordWrap(true);
    // Starts with no rows; they come from setPlaces or the Add button.
    twPlaces = new QTableWidget(0, Columns, this);
    twPlaces->setObjectName(QStringLiteral("twPlaces"));
    twPlaces->setHorizontalHeaderLabels({text(PLACES_COL_NAME), text(PLACES_COL_STYLE), text(PLACES_COL_REQUIRED)});
    twPlaces->verticalHeader()->hide();
    twPlaces->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    twPlaces->horizontalHeader()->setSectionResizeMode(ColStyle, QHeaderView::ResizeToContents);
    twPlaces->horizontalHeader()->setSectionResizeMode(ColRequired, QHeaderView::ResizeToContents);
    // Parented to the table, so it is deleted with it.
    twPlaces->setItemDelegateForColumn(ColStyle, new StyleDelegate(twPlaces));
    // AnyKeyPressed lets typing start editing the current cell.
    twPlaces->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    // One Tab stop: the arrows move inside, F2 edits, Space ticks.
    twPlaces->setTabKeyNavigation(false);

    bbAdd = new QPushButton(text(PLACES_BB_ADD), this);
    bbRemove = new QPushButton(text(PLACES_BB_REMOVE), this);
    bbDefault = new QPushButton(text(PLACES_BB_DEFAULT), this);
    connect(bbAdd, &QPushButton::clicked, this, [this] {
        // A new row: empty name, StyleUpright, required ticked; its name cell opens for typing at
        // once, and if left empty, places() drops it.
        addRow({QString(), StyleUpright, true});
        twPlaces->setFocus();
        twPlaces->setCurrentCell(twPlaces->rowCount() - 1, ColName);
        twPlaces->editItem(twPlaces->item(twPlaces->rowCount() - 1, ColName));
    });
    connect(bbRemove, &QPushButton::clicked, this, [this] {
        // currentRow is −1 when no cell is current, and then Remove does nothing.
        if (twPlaces->currentRow() >= 0)
            twPlaces->removeRow(twPlaces->currentRow());
    });
    connect(bbDefault, &QPushButton::clicked, this, [this] { setPlaces(defaultPlaces()); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text(PLACES_BB_OK));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(PLACES_BB_CANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* edit = new QHBoxLayout;
    edit->addWidget(bbAdd);
    edit->addWidget(bbRemove);
    edit->addStretch(1);
    edit->addWidget(bbDefault);
    auto* column = new QVBoxLayout(this);
    column->addWidget(hint);
    column->addWidget(twPlaces, 1);
    column->addLayout(edit);
    column->addWidget(buttons);
    resize(560, 420);
}

void PlacesDialog::addRow(const JournalPlace& place)
{
    const int row = twPlaces->rowCount();
    // Rows are appended, so the table keeps the order of the list given.
    twPlaces->insertRow(row);
    twPlaces->setItem(row, ColName, new QTableWidgetItem(place.name));
    auto* style = new QTableWidgetItem(styleText(place.style));
    style->setData(Qt::UserRole, place.style);
    twPlaces->setItem(row, ColStyle, style);
    auto* required = new QTableWidgetItem(text(PLACES_REQUIRED));
    // No ItemIsEditable: the cell only takes a tick, and its text stays the fixed label.
    required->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    required->setCheckState(place.required ? Qt::Checked : Qt::Unchecked);
    twPlaces->setItem(row, ColRequired, required);
}

void PlacesDialog::setPlaces(const QVector<JournalPlace>& places)
{
    // setRowCount(0) deletes the old items before the new rows go in.
    twPlaces->setRowCount(0);
    for (const JournalPlace& p : places)
        addRow(p);
}

QVector<JournalPlace> PlacesDialog::places() const
{
    QVector<JournalPlace> all;
    for (int row = 0; row < twPlaces->rowCount(); ++row) {
        // One line in a table and in the settings file, whatever was pasted.
        const QString name = twPlaces->item(row, ColName)->text().simplified();
        // Also drops names that were only white space before simplified().
        if (name.isEmpty())
            continue;
        // The style is taken from UserRole, not from the shown text.
        all << JournalPlace{name, twPlaces->item(row, ColStyle)->data(Qt::UserRole).toInt(),
                            twPlaces->item(row, ColRequired)->checkState() == Qt::Checked};
    }
    return all;
}
