/*
 * Builds the program's fixed-size dialogs. The helpers give a frame that cannot be resized, centre
 * a dialog over its parent's window, and place icon buttons by absolute geometry. They also wire a
 * Set/Cancel pair to accept and reject, and lay out exclusive choice buttons that report the index
 * clicked. Every widget is created with the given dialog or box as parent, so Qt frees it with
 * that parent.
 */
#include "dialogs/DialogFrame.h"

#include "dialogs/texts.h"
#include "look/fonts.h"
#include "look/widgets.h"

#include <QButtonGroup>
#include <QGroupBox>

#include <QDialog>
#include <QIcon>
#include <QPushButton>

void fixDialogFrame(QDialog* d, int w, int h)
{
    // With CustomizeWindowHint only the listed hints apply: a title and a close button, but no
    // minimise or maximise.
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                      Qt::MSWindowsFixedSizeDialogHint);
    d->setFixedSize(w, h);
}

void centreOnParentWindow(QWidget* w)
{
    // A dialog with no parent stays where the system put it.
    if (!w->parentWidget())
        return;
    QRect r = w->geometry();
    r.moveCenter(w->parentWidget()->window()->geometry().center());
    // geometry() is the client area, move() places the frame: keep the frame's offset.
    w->move(r.topLeft() - (w->geometry().topLeft() - w->pos()));
}

QPushButton* pictureButton(QWidget* parent, const QString& image, const QString& caption, int left, int top,
                           int w, int h)
{
    auto* b = new QPushButton(caption, parent);
    b->setIcon(QIcon(QStringLiteral(":/images/") + image));
    b->setGeometry(left, top, w, h);
    return b;
}

void addSetCancelButtons(QDialog* d, QPushButton*& bbSet, int setLeft, int setTop, QPushButton*& bbCancel,
                         int cancelLeft, int cancelTop)
{
    bbSet = pictureButton(d, QStringLiteral("ok.xpm"), QString::fromUtf8(BTN_SET), setLeft, setTop, 130, 25);
    bbSet->setFont(programFont(16));
    // Default button: Enter anywhere in the dialog presses Set, which accepts it.
    bbSet->setDefault(true);
    QObject::connect(bbSet, &QPushButton::clicked, d, &QDialog::accept);
    bbCancel = pictureButton(d, QStringLiteral("cancel.xpm"), QString::fromUtf8(BTN_CANCEL), cancelLeft, cancelTop,
                             130, 25);
    bbCancel->setFont(programFont(16));
    QObject::connect(bbCancel, &QPushButton::clicked, d, &QDialog::reject);
}

QPushButton* helpButton(QWidget* parent, int left, int top)
{
    QPushButton* b = pictureButton(parent, QStringLiteral("help.xpm"), QString(), left, top, 23, 22);
    b->setFocusPolicy(Qt::NoFocus);  // a speed button: clicked, never focused
    b->setAccessibleName(QString::fromUtf8(ACC_HELP));
    return b;
}

QList<SpeedButton*> makeChoiceButtons(QGroupBox* box, const QStringList& captions, const QList<QRect>& places,
                                      int firstTag, const std::function<void(int index)>& clicked)
{
    auto* group = new QButtonGroup(box);
    group->setExclusive(true);
    QList<SpeedButton*> buttons;
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new SpeedButton(captions[i], box);
        // places.value(i) gives an empty QRect when there are fewer places than captions, so such
        // a button has no size.
        b->setGeometry(places.value(i));
        // Never focused, so never the button Enter presses: Enter stays with "Установить".
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        // The tag is firstTag plus the index: with firstTag 10, the third button carries 12.
        b->setProperty("Tag", firstTag + i);
        group->addButton(b);
        // The callback receives the index, not the tag. The connection belongs to the box and ends
        // when the box is destroyed.
        QObject::connect(b, &QPushButton::clicked, box, [clicked, i] { clicked(i); });
        buttons << b;
    }
    return buttons;
}
