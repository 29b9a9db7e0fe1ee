/*
 * Builds the main window, tears it down, and wires the connection's, the link's and the controls'
 * signals to the window's handlers. The constructor makes the non-visual parts first, then the
 * layout, then the scale drawers over the paint areas the layout made, then the handlers, and only
 * then runs FormCreate. The destructor detaches the connection from the window before anything of
 * the window goes. The four array accessors list the scale ticks and figure labels in one shared
 * order.
 */
#include "panel/main.h"

#include "connection/DetectorConnection.h"
#include "connection/DetectorLink.h"
#include "connection/params.h"
#include "connection/texts.h"
#include "look/widgets.h"
#include "panel/AimingTone.h"
#include "panel/AlarmSound.h"
#include "panel/scales.h"
#include "panel/startup.h"
#include "session/SessionBook.h"
#include "trend/JournalKeeper.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <utility>

// The one window: the termination signal, the exit hook and the tests reach it through this.
TfmMain* fmMain = nullptr;

// Detector is bound to the connection's record in the initialiser list; this works because
// connection is declared before Detector in the class and so is set first.
TfmMain::TfmMain(QWidget* parent)
    : QWidget(parent), connection(new DetectorConnection(this)), Detector(connection->Detector)
{
    fmMain = this;
    connection->setScreen(this);
    // The connection asks this when the link is lost: any open dialog is closed, and the answer
    // says whether one still stays open after that attempt.
    connection->dialogsOpen = [this] {
        // Whatever sits over the dialog (its help, its error box) goes with it: the loss is
        // shown now, not when somebody comes back to the laptop.
        if (FSettingDialog)
            closeDialogs();
        return FSettingDialog != nullptr;
    };
    tiTr = new QTimer(this);
    tiTr->setInterval(3000);
    alarmSound = createAlarmSound(this);
    aimingTone = new AimingTone(this);
    startSession();

    buildLayout();
    // The drawers take the paint areas buildLayout has just created; made any earlier they would
    // be handed null pointers.
    PM = std::make_unique<TPorogMarker>(pbPorogMarker);
    PH = std::make_unique<TPoleHyst>(pbPoleHyst);
    UH = std::make_unique<TUstHyst>(pbUstHyst);
    UM = std::make_unique<TUstMarker>(pbUstHystMarker);
    // Handlers are connected before FormCreate runs, so whatever FormCreate sets off already
    // reaches them.
    connectHandlers();
    FormCreate();
}

TfmMain::~TfmMain()
{
    // FormDestroy runs here only if it has not run before, so a window torn down earlier is not
    // torn down twice.
    if (!FDestroyed)
        FormDestroy();
    // Gone before the rest of the window: nothing it still does may reach a half-destroyed view.
    connection->setScreen(nullptr);
    // Cutting every signal from the connection to this window keeps what it emits while being
    // deleted out of the window's handlers. The explicit delete also runs before QWidget's own
    // destructor would delete it as a child.
    connection->disconnect(this);
    delete connection;
    // Not a child of the window: its writer's answers would otherwise reach it after the
    // sessions it reads are gone.
    delete std::exchange(journal, nullptr);
    // The global is cleared only if it still names this window, so a newer window stays reachable.
    if (fmMain == this)
        fmMain = nullptr;
}

void TfmMain::connectHandlers()
{
    DetectorConnection* c = connection;
    DetectorLink* link = c->link;
    // VivMess also disables the find and close buttons, so the whole start page waits while the
    // search runs.
    connect(c, &DetectorConnection::searchStarted, this, [this] {
        leRepair->setEnabled(false);
        VivMess(QString::fromUtf8(MSG_WAIT), QString());
    });
    connect(c, &DetectorConnection::searchFailed, this, &TfmMain::showSearchFailed);
    connect(c, &DetectorConnection::linkLost, this, &TfmMain::showLinkLost);
    connect(c, &DetectorConnection::linkEstablished, this, &TfmMain::unitIdentified);
    connect(c, &DetectorConnection::replyChanged, this, &TfmMain::showReply);
    connect(c, &DetectorConnection::unitChanged, this, &TfmMain::showPairNote);
    connect(c, &DetectorConnection::countdownChanged, this,
            [this](int seconds) { leRepair->setText(QString::number(seconds)); });
    connect(c, &DetectorConnection::portChanged, stPort, &QLabel::setText);
    connect(c, &DetectorConnection::lineSpeedChanged, this,
            [this](TComPortBaudRate rate) { stBaud->setText(baudText(rate)); });
    connect(c, &DetectorConnection::logCleared, this, [this] {
        lbStepInit->clear();
        stPortTrouble->hide();
    });
    connect(c, &DetectorConnection::logLineAdded, this, [this](const QString& line) {
        lbStepInit->addItem(line);
        lbStepInit->scrollToBottom();
    });
    // Queued, like every box: a file is written from inside the search and the receive path.
    connect(c, &DetectorConnection::fileTrouble, this, &TfmMain::showFileTrouble, Qt::QueuedConnection);
    connect(link, &DetectorLink::speedSwitchRefused, this, &TfmMain::ShowSpeedRefused);
    // Queued: the box is opened from the event loop, not from inside the receive path.
    connect(link, &DetectorLink::receiveFailed, this, &TfmMain::ShowReceiveError, Qt::QueuedConnection);
    // Qt calls slots in the order they were connected, so the poll is recorded before the aiming
    // tone is updated for the same reply.
    connect(link, &DetectorLink::replyAccepted, this, &TfmMain::recordPoll);
    connect(link, &DetectorLink::replyAccepted, this, &TfmMain::updateAimingTone);
    // The tone is also updated on a lost link and on a new search, not only after replies.
    connect(c, &DetectorConnection::linkLost, this, &TfmMain::updateAimingTone);
    connect(c, &DetectorConnection::searchStarted, this, &TfmMain::updateAimingTone);
    connect(tiTr, &QTimer::timeout, this, &TfmMain::tiTrTimer);
    connect(bbFind, &QPushButton::clicked, this, &TfmMain::bbFindClick);
    connect(bbInitClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bbPlayTrend, &QPushButton::clicked, this, &TfmMain::bbTrendClick);
    connect(bbClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bbAbout, &QPushButton::clicked, this, &TfmMain::bbAboutClick);
    connect(bbLiter, &QPushButton::clicked, this, &TfmMain::bbLiterClick);
    connect(bbSkor, &QPushButton::clicked, this, &TfmMain::bbSkorClick);
    connect(bbAddr, &QPushButton::clicked, this, &TfmMain::bbAddrClick);
    connect(bbPlus, &QPushButton::clicked, this, &TfmMain::bbPlusClick);
    connect(bbMinus, &QPushButton::clicked, this, &TfmMain::bbMinusClick);
    connect(sbRabota, &QPushButton::clicked, this, &TfmMain::sbRabotaClick);
    connect(sbUst, &QPushButton::clicked, this, &TfmMain::sbUstClick);
    connect(sbHelpDej, &QPushButton::clicked, this, &TfmMain::sbHelpDejClick);
    connect(sbHelpUst, &QPushButton::clicked, this, &TfmMain::sbHelpUstClick);
    connect(sbZvonok, &QPushButton::clicked, this, &TfmMain::sbZvonokClick);
    connect(sbAim, &QPushButton::toggled, this, &TfmMain::updateAimingTone);
    connect(bbTrend, &QPushButton::clicked, this, &TfmMain::bbTrendClick);
    // The paint area is given plain callbacks rather than signals; together the press, move and
    // release handlers make up a drag of the threshold marker.
    pbPorogMarker->onMousePress = [this](QMouseEvent* e) { pbPorogMarkerMouseDown(e); };
    pbPorogMarker->onMouseMove = [this](QMouseEvent* e) { pbPorogMarkerMouseMove(e); };
    pbPorogMarker->onMouseRelease = [this](QMouseEvent* e) { pbPorogMarkerMouseUp(e); };
}

// Index 0 is the 3.0 tick and index 6 the 0.0 tick. All four accessors use this order, so one
// index picks out a matching shape and label.
std::array<TickShape*, 7> TfmMain::shPole() const
{
    return {shPole3_0, shPole2_5, shPole2_0, shPole1_5, shPole1_0, shPole0_5, shPole0_0};
}
std::array<TickShape*, 7> TfmMain::shUst() const
{
    return {shUst3_0, shUst2_5, shUst2_0, shUst1_5, shUst1_0, shUst0_5, shUst0_0};
}
std::array<QLabel*, 7> TfmMain::laPole() const
{
    return {laPole3_0, laPole2_5, laPole2_0, laPole1_5, laPole1_0, laPole0_5, laPole0_0};
}
std::array<QLabel*, 7> TfmMain::laUst() const
{
    return {laUst3_0, laUst2_5, laUst2_0, laUst1_5, laUst1_0, laUst0_5, laUst0_0};
}
