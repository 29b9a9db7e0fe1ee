#pragma once
// Asks for what only the installer knows before the commissioning record is written: the site,
// the section, their own name, the conditions of the day, and what the customer's acceptance
// asks of the section (serial numbers, lengths, heights, the checks at the control panel and
// the witness), the latter typed once for the section and offered again from the journal.
#include "journal/JournalSession.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;

class ReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportDialog(QWidget* parent = nullptr);
    QLineEdit* leSite = nullptr;
    QLineEdit* leSection = nullptr;
    QLineEdit* leInstaller = nullptr;
    QPlainTextEdit* meConditions = nullptr;

    QLineEdit* leTransmitterSerial = nullptr;
    QLineEdit* leReceiverSerial = nullptr;
    QDoubleSpinBox* seLength = nullptr;
    QDoubleSpinBox* seTransmitterHeight = nullptr;
    QDoubleSpinBox* seReceiverHeight = nullptr;
    QLineEdit* leOverlap = nullptr;
    QCheckBox* cbAlarmAtPanel = nullptr;
    // Ticked by the program only, when it saw a lid open and close.
    QCheckBox* cbLid = nullptr;
    QCheckBox* cbPower = nullptr;
    QLineEdit* leWitness = nullptr;

    void setCertificate(const SectionCertificate& c);
    SectionCertificate certificate() const;
};
