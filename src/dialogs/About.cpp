/*
 * Builds the fixed-size About dialog: a sunken panel holding the program icon and three text
 * labels, and one default OK button that accepts. Esc is swallowed, and the dialog is centred on
 * its parent window each time it is shown.
 */
#include "dialogs/About.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/texts.h"
#include "look/fonts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

// Each dialog has one instance, made with the window and kept until it goes; its opener uses it.
TfmAbout* fmAbout = nullptr;

namespace {
// The label belongs to parent and is placed in its coordinates, top-left aligned, in
// aboutFont(13).
QLabel* textLabel(const char* text, QWidget* parent, int left, int top, int w, int h)
{
    auto* la = new QLabel(QString::fromUtf8(text), parent);
    la->setGeometry(left, top, w, h);
    la->setFont(aboutFont(13));
    la->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return la;
}
}  // namespace

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent)
{
    // Set as soon as the instance exists, so openers reach it through fmAbout.
    fmAbout = this;
    fixDialogFrame(this, 275, 213);
    setWindowTitle(QString::fromUtf8(ABOUT_CAPT));
    setFont(aboutFont(11));

    Panel1 = new QLabel(this);
    Panel1->setGeometry(8, 8, 259, 161);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);  // a groove: lowered outside, raised inside

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 33, 33);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/images/program.xpm")));
    // The icon is stretched to the 33 by 33 box, whatever the pixmap's own size.
    ProgramIcon->setScaledContents(true);

    lbProductName = textLabel(ABOUT_PRODUCT, Panel1, 56, 16, 161, 16);
    lbCopyright = textLabel(ABOUT_COPYRIGHT, Panel1, 8, 63, 249, 16);
    lbComments = textLabel(ABOUT_COMMENTS, Panel1, 8, 83, 217, 52);
    lbComments->setWordWrap(true);

    bbOk = new QPushButton(QString::fromUtf8(ABOUT_OK), this);
    bbOk->setGeometry(102, 177, 75, 25);
    bbOk->setFont(aboutFont(16));
    bbOk->setDefault(true);
    connect(bbOk, &QPushButton::clicked, this, &TfmAbout::bbOkClick);
}

void TfmAbout::bbOkClick()
{
    accept();
}

void TfmAbout::keyPressEvent(QKeyEvent* e)
{
    // There is no cancel button, so Esc has nothing to press.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfmAbout::showEvent(QShowEvent* e)
{
    // Centring comes after the base class's handling, on every showing rather than once at
    // construction.
    QDialog::showEvent(e);
    centreOnParentWindow(this);
}
