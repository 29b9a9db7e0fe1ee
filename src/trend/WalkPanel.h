#pragma once
// The walk test beside the chart: where the next crossing is made, the margin asked for, the
// crossings so far, the verdict and the threshold they argue for.
#include "journal/JournalSession.h"

#include <QStringList>
#include <QVector>
#include <QWidget>
#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class SessionRecord;
class WalkTest;
struct WalkVerdict;

class WalkPanel : public QWidget {
    Q_OBJECT
public:
    explicit WalkPanel(QWidget* parent = nullptr);

    // The walk test shown and steered; null shows an empty table.
    void setRecord(SessionRecord* record);
    void refresh();

    // The places typed in beside the checklist's.
    void setPlaces(const QStringList& places);
    QStringList places() const;
    // The checklist: its places head the place list, and the walk test shown crosses them.
    void setChecklist(const QVector<JournalPlace>& places);
    QVector<JournalPlace> checklist() const { return FChecklist; }
    // The least width at which every column but the place shows whole.
    int leastWidth() const;

    QComboBox* cbPlace = nullptr;
    QPushButton* bbPlaces = nullptr;
    QSpinBox* seMargin = nullptr;
    QPushButton* bbClear = nullptr;
    QSpinBox* seWalkerKg = nullptr;
    QSpinBox* seWalkerCm = nullptr;
    QLabel* laNoise = nullptr;
    QTableWidget* twCrossings = nullptr;
    QLabel* laVerdict = nullptr;
    QLabel* laAdvice = nullptr;

signals:
    // A place typed in joins the list, which is worth keeping for the next time.
    void placesChanged(const QStringList& places);
    // The checklist was edited, and is worth keeping for the next time.
    void checklistChanged(const QVector<JournalPlace>& places);

private:
    void placeChosen();
    void clearAsked();
    void editChecklist();
    void fillPlaces(const QStringList& extra);
    void walkerChanged();
    void showNoise(const WalkTest& walk);
    void showRows(const WalkTest& walk);
    // The threshold the crossings argue for, and what no threshold mends.
    static QString adviceText(const WalkTest& walk, const WalkVerdict& verdict);

    SessionRecord* FRecord = nullptr;
    QVector<JournalPlace> FChecklist;
    // What the table shows, so that it is rebuilt only when a crossing changes.
    std::size_t FShownRows = 0;
    std::uint64_t FShownStamp = 0;
};
