/*
 * Builds the commissioning dialog's form: line edits, a multi-line conditions box, three metre
 * spin boxes and three check boxes, laid out in a QFormLayout with OK and Cancel. setCertificate
 * copies a SectionCertificate into the certificate's widgets, and certificate() reads them back,
 * passing each typed text through printableText. The site, section, installer and conditions
 * fields are touched by neither method.
 */
#include "trend/ReportDialog.h"

#include "trend/CommissioningReport.h"
#include "trend/texts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
QString text(const char* t) { return QString::fromUtf8(t); }

// Metres, 0 being "not given".
QDoubleSpinBox* metresBox(QWidget* parent, double max, int decimals)
{
    auto* box = new QDoubleSpinBox(parent);
    // The minimum is 0, and QDoubleSpinBox shows the special value text in place of the minimum,
    // so 0 reads as not given.
    box->setRange(0, max);
    box->setDecimals(decimals);
    box->setSuffix(text(REPORT_DIALOG_METRES));
    box->setSpecialValueText(text(REPORT_DIALOG_NOT_GIVEN));
    return box;
}
}  // namespace

ReportDialog::ReportDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(text(REPORT_DIALOG_TITLE));
    leSite = new QLineEdit(this);
    leSection = new QLineEdit(this);
    leInstaller = new QLineEdit(this);
    leTransmitterSerial = new QLineEdit(this);
    leReceiverSerial = new QLineEdit(this);
    leOverlap = new QLineEdit(this);
    leWitness = new QLineEdit(this);
    // A line of the report, not a letter.
    for (QLineEdit* e : {leSite, leSection, leInstaller, leTransmitterSerial, leReceiverSerial, leOverlap, leWitness})
        e->setMaxLength(200);
    meConditions = new QPlainTextEdit(this);
    // Tab moves to the next field instead of typing a tab character.
    meConditions->setTabChangesFocus(true);
    // Four lines of text high, plus 12 px.
    meConditions->setFixedHeight(4 * meConditions->fontMetrics().lineSpacing() + 12);
    // Length in whole metres up to 10000; heights up to 20 m with two decimals.
    seLength = metresBox(this, 10000, 0);
    seTransmitterHeight = metresBox(this, 20, 2);
    seReceiverHeight = metresBox(this, 20, 2);
    cbAlarmAtPanel = new QCheckBox(text(REPORT_CHECK_ALARM), this);
    cbLid = new QCheckBox(text(REPORT_CHECK_LID), this);
    // Disabled, so the user cannot tick it; setCertificate sets it from lidChecked.
    cbLid->setEnabled(false);
    cbLid->setToolTip(text(REPORT_DIALOG_LID_HINT));
    cbPower = new QCheckBox(text(REPORT_CHECK_POWER), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text(REPORT_BB_OK));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(REPORT_BB_CANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Transmitter widget then receiver widget, with equal stretch.
    const auto pair = [this](QWidget* tx, QWidget* rx) {
        auto* row = new QHBoxLayout;
        row->addWidget(tx, 1);
        row->addWidget(rx, 1);
        return row;
    };
    auto* checks = new QHBoxLayout;
    for (QCheckBox* c : {cbAlarmAtPanel, cbLid, cbPower})
        checks->addWidget(c);
    checks->addStretch(1);

    auto* form = new QFormLayout(this);
    form->addRow(text(REPORT_LA_SITE), leSite);
    form->addRow(text(REPORT_LA_SECTION), leSection);
    form->addRow(text(REPORT_LA_INSTALLER), leInstaller);
    form->addRow(text(REPORT_LA_CONDITIONS), meConditions);
    form->addRow(text(REPORT_LA_SERIALS), pair(leTransmitterSerial, leReceiverSerial));
    form->addRow(text(REPORT_LA_HEIGHTS), pair(seTransmitterHeight, seReceiverHeight));
    form->addRow(text(REPORT_LA_LENGTH), seLength);
    form->addRow(text(REPORT_LA_OVERLAP), leOverlap);
    form->addRow(text(REPORT_LA_CHECKS), checks);
    form->addRow(text(REPORT_LA_WITNESS), leWitness);
    form->addRow(buttons);
    // One label covers each pair, so the placeholders tell which field is the transmitter's and
    // which the receiver's.
    leTransmitterSerial->setPlaceholderText(text(REPORT_TRANSMITTER));
    leReceiverSerial->setPlaceholderText(text(REPORT_RECEIVER));
    setMinimumWidth(520);
}

void ReportDialog::setCertificate(const SectionCertificate& c)
{
    // Only the certificate's fields are filled; QDoubleSpinBox clamps a value above a box's
    // maximum.
    leTransmitterSerial->setText(c.transmitterSerial);
    leReceiverSerial->setText(c.receiverSerial);
    seLength->setValue(c.lengthM);
    seTransmitterHeight->setValue(c.transmitterHeightM);
    seReceiverHeight->setValue(c.receiverHeightM);
    leOverlap->setText(c.overlap);
    cbAlarmAtPanel->setChecked(c.alarmAtPanel);
    cbLid->setChecked(c.lidChecked);
    cbPower->setChecked(c.powerChecked);
    leWitness->setText(c.witness);
}

SectionCertificate ReportDialog::certificate() const
{
    SectionCertificate c;
    // Typed texts go through printableText; numbers and ticks are taken as they stand.
    c.transmitterSerial = printableText(leTransmitterSerial->text());
    c.receiverSerial = printableText(leReceiverSerial->text());
    c.lengthM = seLength->value();
    c.transmitterHeightM = seTransmitterHeight->value();
    c.receiverHeightM = seReceiverHeight->value();
    c.overlap = printableText(leOverlap->text());
    c.alarmAtPanel = cbAlarmAtPanel->isChecked();
    c.lidChecked = cbLid->isChecked();
    c.powerChecked = cbPower->isChecked();
    c.witness = printableText(leWitness->text());
    return c;
}
