/*
 * Lists the journal's sections in a sortable table and offers export, merge and a site report. The
 * data arrives only asynchronously: reload() asks the keeper's JournalWriter for an overview, and
 * setRows fills the table when overviewReady comes. While the window is visible, the writer's
 * written signal triggers reload, and merged triggers it after every merge. Export and merge
 * report their results through signals shown in message boxes. The site report is written on the
 * spot from the rows as the table currently sorts and filters them.
 */
#include "trend/JournalWindow.h"

#include "journal/JournalWriter.h"
#include "look/FileDialog.h"
#include "look/fonts.h"
#include "look/widgets.h"
#include "trend/JournalKeeper.h"
#include "trend/SiteReport.h"
#include "trend/texts.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QString tr8(const char* text) { return QString::fromUtf8(text); }


// Sections sort as an installer counts them, not as text: "2" before "10".
class SectionItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    // Compares the raw section kept under Qt::UserRole, not the cell's shown text.
    bool operator<(const QTableWidgetItem& other) const override
    {
        return sectionLess(data(Qt::UserRole).toString(), other.data(Qt::UserRole).toString());
    }
};

// Whether the row's section is open, stored on every cell; applyFilter reads it from column 0.
constexpr int OPEN_ROLE = Qt::UserRole + 1;
// A walk test not passed, on the table's white and its alternate rows: 6.4 : 1 and more.
const QColor FAILED_INK(0xb0, 0x00, 0x00);
}  // namespace

JournalWindow::JournalWindow(JournalKeeper* keeper, QWidget* parent) : QWidget(parent, Qt::Window), FKeeper(keeper)
{
    setObjectName(QStringLiteral("fmJournal"));
    setWindowTitle(tr8(JOURNAL_TITLE));
    setFont(programFont(13));
    resize(1080, 420);

    twSections = new QTableWidget(0, SectionColumns, this);
    twSections->setObjectName(QStringLiteral("twSections"));
    twSections->setHorizontalHeaderLabels(sectionHeaders());
    twSections->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twSections->setSelectionBehavior(QAbstractItemView::SelectRows);
    twSections->verticalHeader()->hide();
    twSections->horizontalHeader()->setStretchLastSection(true);
    twSections->setWordWrap(true);
    // Read as the panel's read-outs are.
    twSections->setFont(programFont(16));
    // One Tab stop: the arrows move inside, Tab goes on to the buttons.
    twSections->setTabKeyNavigation(false);
    cbOpenOnly = new QCheckBox(tr8(JOURNAL_ONLY_OPEN), this);
    cbOpenOnly->setObjectName(QStringLiteral("cbOpenOnly"));
    connect(cbOpenOnly, &QCheckBox::toggled, this, &JournalWindow::applyFilter);
    laFile = new QLabel(this);
    laFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bbExport = new QPushButton(tr8(CAPT_BB_EXPORT), this);
    bbMerge = new QPushButton(tr8(CAPT_BB_MERGE), this);
    bbReport = new QPushButton(tr8(CAPT_BB_SITE_REPORT), this);
    connect(bbExport, &QPushButton::clicked, this, &JournalWindow::exportJournal);
    connect(bbMerge, &QPushButton::clicked, this, &JournalWindow::mergeJournal);
    connect(bbReport, &QPushButton::clicked, this, &JournalWindow::writeReport);
    pressByKey(this, bbExport, QKeySequence(Qt::CTRL | Qt::Key_E), tr8(CAPT_BB_EXPORT));
    pressByKey(this, bbMerge, QKeySequence(Qt::CTRL | Qt::Key_M), tr8(CAPT_BB_MERGE));
    pressByKey(this, bbReport, QKeySequence(Qt::CTRL | Qt::Key_P), tr8(CAPT_BB_SITE_REPORT));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbOpenOnly);
    buttons->addStretch(1);
    for (QPushButton* b : {bbExport, bbMerge, bbReport})
        buttons->addWidget(b);
    auto* column = new QVBoxLayout(this);
    column->addLayout(buttons);
    column->addWidget(twSections, 1);
    column->addWidget(laFile);

    JournalWriter* writer = FKeeper->writer();
    // Also receives overviews the keeper requested itself (on opening or on choosing a site),
    // since every overviewReady reaches this slot.
    connect(writer, &JournalWriter::overviewReady, this, &JournalWindow::setRows);
    // While it is open the table follows the sessions being written.
    connect(writer, &JournalWriter::written, this, [this] {
        if (isVisible())
            reload();
    });
    // The signal carries no path, so the one asked for was kept in FExportPath.
    connect(writer, &JournalWriter::exported, this, [this](bool ok, const QString& message) {
        if (ok)
            QMessageBox::information(this, tr8(JOURNAL_EXPORT_TITLE),
                                     tr8(JOURNAL_EXPORTED).arg(QDir::toNativeSeparators(FExportPath)));
        else
            QMessageBox::warning(this, tr8(JOURNAL_EXPORT_TITLE), message);
    });
    connect(writer, &JournalWriter::merged, this, [this](bool ok, const QString& message, int added) {
        if (ok)
            QMessageBox::information(this, tr8(JOURNAL_MERGE_TITLE), tr8(JOURNAL_MERGED).arg(added));
        else
            QMessageBox::warning(this, tr8(JOURNAL_MERGE_TITLE), message);
        // Reloads whether or not the merge succeeded.
        reload();
    });
}

void JournalWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Each showing asks again, since the table is not refreshed while it is hidden.
    reload();
}

void JournalWindow::keyPressEvent(QKeyEvent* e)
{
    // What a control does not take: Escape closes the window, as it closes a dialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void JournalWindow::reload()
{
    laFile->setText(tr8(JOURNAL_FILE_LINE).arg(QDir::toNativeSeparators(FKeeper->path())));
    FKeeper->writer()->requestOverview();
}

void JournalWindow::setRows(const QVector<SectionRow>& rows)
{
    FRows = rows;
    // By section, first to last, until the installer sorts by another column.
    const bool sortedBefore = twSections->isSortingEnabled();
    // Sorting is switched off while filling, or rows would move as cells are set. The installer's
    // sort column and order are restored afterwards; the first fill sorts by section, ascending.
    const int sortColumn = sortedBefore ? twSections->horizontalHeader()->sortIndicatorSection() : int(ColSection);
    const Qt::SortOrder order = sortedBefore ? twSections->horizontalHeader()->sortIndicatorOrder() : Qt::AscendingOrder;
    twSections->setSortingEnabled(false);
    twSections->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = sectionCells(rows[r]);
        const QString warning = letterWarning(rows[r]);
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem* item = c == ColSection ? new SectionItem(cells[c]) : new QTableWidgetItem(cells[c]);
            // The section column stores the raw section for SectionItem and writeReport; the other
            // columns store their shown text.
            item->setData(Qt::UserRole, c == ColSection ? rows[r].section : cells[c]);
            item->setData(OPEN_ROLE, sectionOpen(rows[r]));
            if (!warning.isEmpty() && (c == ColTransmitter || c == ColReceiver || c == ColSection)) {
                item->setBackground(QColor(255, 190, 190));
                item->setToolTip(warning);
            }
            // walkPassed is optional: only a known failure turns red, and an unknown result keeps
            // the default ink.
            if (c == ColWalk && rows[r].walkPassed && !*rows[r].walkPassed)
                item->setForeground(FAILED_INK);
            twSections->setItem(r, c, item);
        }
    }
    twSections->setSortingEnabled(true);
    // A sort indicator outside the columns falls back to sorting by section.
    twSections->sortItems(sortColumn >= 0 && sortColumn < SectionColumns ? sortColumn : ColSection, order);
    twSections->resizeColumnsToContents();
    twSections->resizeRowsToContents();
    applyFilter();
    emit shown();
}

void JournalWindow::applyFilter()
{
    for (int r = 0; r < twSections->rowCount(); ++r)
        twSections->setRowHidden(r, cbOpenOnly->isChecked() && !twSections->item(r, 0)->data(OPEN_ROLE).toBool());
}

void JournalWindow::exportJournal()
{
    // Offers the journal's own file name in the home folder.
    const QString path = askFileToSave(this, tr8(JOURNAL_EXPORT_TITLE),
                                       QDir::home().filePath(QFileInfo(FKeeper->path()).fileName()),
                                       tr8(JOURNAL_FILTER));
    if (path.isEmpty())
        return;
    FExportPath = path;
    FKeeper->writer()->exportTo(path);
}

void JournalWindow::mergeJournal()
{
    const QString path = askFileToOpen(this, tr8(JOURNAL_MERGE_TITLE), QDir::homePath(), tr8(JOURNAL_FILTER));
    if (!path.isEmpty())
        FKeeper->writer()->mergeFrom(path);
}

void JournalWindow::writeReport()
{
    // The proposed name carries today's date in yyyy-MM-dd form.
    const QString name = tr8(SITE_REPORT_FILE_NAME).arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    const QString path = askFileToSave(this, tr8(SITE_REPORT_TITLE), QDir::home().filePath(name),
                                       tr8(REPORT_FILTER));
    if (path.isEmpty())
        return;
    // The rows as the table shows them: sorted and filtered as the installer left it.
    QVector<SectionRow> shownRows;
    // Each visible row is matched back to FRows by section, so the report follows the table's
    // order.
    for (int r = 0; r < twSections->rowCount(); ++r) {
        if (twSections->isRowHidden(r))
            continue;
        const QString section = twSections->item(r, ColSection)->data(Qt::UserRole).toString();
        for (const SectionRow& row : FRows)
            if (row.section == section)
                shownRows << row;
    }
    QString error;
    // The site name is taken from all rows, not only the shown ones.
    const QString site = siteName(FRows);
    if (!writeSiteReport(path, shownRows, site, FKeeper->path(), &error, sectionRecords(site)))
        QMessageBox::warning(this, tr8(SITE_REPORT_TITLE), error);
}
