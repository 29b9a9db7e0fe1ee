#pragma once
// The walk test's checklist as the installer keeps it: each place, how it is crossed there and
// whether a section is accepted without it. The field practice's list comes back by a button.
#include "journal/JournalSession.h"

#include <QDialog>
#include <QVector>

class QPushButton;
class QTableWidget;

class PlacesDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { ColName, ColStyle, ColRequired, Columns };

    explicit PlacesDialog(QWidget* parent = nullptr);

    void setPlaces(const QVector<JournalPlace>& places);
    // As edited; rows left without a name are dropped.
    QVector<JournalPlace> places() const;

    QTableWidget* twPlaces = nullptr;
    QPushButton* bbAdd = nullptr;
    QPushButton* bbRemove = nullptr;
    QPushButton* bbDefault = nullptr;

private:
    void addRow(const JournalPlace& place);
};
