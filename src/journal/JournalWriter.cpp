#include "journal/JournalWriter.h"

#include "journal/SiteJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace {
// Lives on the journal's thread; reached only through queued calls.
class JournalWorker : public QObject {
public:
    SiteJournal journal;
    bool usable = false;
};

// SQLite's locks on the journal belong to the process and go with any descriptor of the file
// closed in it; another program that then reads the journal takes itself for the last one,
// carries the log into the file and removes it, and the connection goes on writing into the
// removed log. Nothing in this program opens the journal but SQLite, yet whatever does (a
// dialog of the system's, a library) must not cost a session: the files are looked at after
// every write and now and then, and a journal that lost them is opened again.
// True when it was reopened (or could not be: then failed() is said).
bool reopenIfReplaced(JournalWriter* writer, JournalWorker& w)
{
    if (!w.usable || !w.journal.filesReplaced())
        return false;
    // Closed before it is opened again: a second connection in this process would share the
    // first one's index of the removed log.
    const QString path = w.journal.path();
    w.journal.close();
    QString error;
    w.usable = w.journal.open(path, &error);
    if (w.usable)
        emit writer->reopened(path);
    else
        emit writer->failed(error);
    return true;
}
}  // namespace

JournalWriter::JournalWriter(QObject* parent)
    : QObject(parent), FThread(new QThread(this)), FWorker(new JournalWorker)
{
    static const int registered = [] {
        qRegisterMetaType<JournalSession>();
        qRegisterMetaType<QVector<SectionRow>>();
        return 0;
    }();
    Q_UNUSED(registered);
    FThread->setObjectName(QStringLiteral("journal"));
    FWorker->moveToThread(FThread);
    connect(FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    FThread->start(QThread::LowPriority);
    // Between writes too: the sooner a journal is reopened, the less waits to be written again.
    post([this](JournalWorker& w) {
        auto* check = new QTimer(&w);
        check->setInterval(CHECK_MS);
        connect(check, &QTimer::timeout, &w, [this, &w] { reopenIfReplaced(this, w); });
        check->start();
    });
}

JournalWriter::~JournalWriter()
{
    // Queued behind every write asked for: the thread ends once they are done.
    post([thread = FThread](JournalWorker& w) {
        w.journal.close();
        thread->quit();
    });
    FThread->wait();
}

template <class F>
void JournalWriter::post(F&& job)
{
    auto* worker = static_cast<JournalWorker*>(FWorker);
    QMetaObject::invokeMethod(worker, [worker, job = std::forward<F>(job)]() mutable { job(*worker); },
                              Qt::QueuedConnection);
}

void JournalWriter::open(const QString& path, bool makeFolder)
{
    FPath = path;
    post([this, path, makeFolder](JournalWorker& w) {
        if (makeFolder)
            QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        w.usable = w.journal.open(path, &error);
        if (w.usable)
            emit opened(path);
        else
            emit failed(error);
    });
}

void JournalWriter::write(const JournalSession& session)
{
    post([this, session](JournalWorker& w) {
        reopenIfReplaced(this, w);
        if (!w.usable)
            return;
        QString error;
        bool ok = w.journal.write(session, &error);
        // Taken while it was written: into the journal reopened.
        if (ok && reopenIfReplaced(this, w))
            ok = w.usable && w.journal.write(session, &error);
        if (ok) {
            emit written();
            return;
        }
        if (!w.usable)
            return;
        // Said once: a full disk stays full for every write after it.
        w.usable = false;
        w.journal.close();
        emit failed(error);
    });
}

void JournalWriter::lookUpSection(const QString& unitKey)
{
    post([this, unitKey](JournalWorker& w) {
        if (w.usable)
            emit sectionFound(unitKey, w.journal.sectionOf(unitKey));
    });
}

void JournalWriter::requestOverview()
{
    post([this](JournalWorker& w) {
        emit overviewReady(w.usable ? w.journal.overview() : QVector<SectionRow>());
    });
}

void JournalWriter::exportTo(const QString& path)
{
    post([this, path](JournalWorker& w) {
        QString error;
        const bool ok = w.usable && w.journal.exportTo(path, &error);
        emit exported(ok, error);
    });
}

void JournalWriter::mergeFrom(const QString& path)
{
    post([this, path](JournalWorker& w) {
        reopenIfReplaced(this, w);
        QString error;
        int added = 0;
        bool ok = w.usable && w.journal.mergeFrom(path, &added, &error);
        if (ok && reopenIfReplaced(this, w))
            ok = w.usable && w.journal.mergeFrom(path, &added, &error);
        emit merged(ok, error, added);
    });
}

void JournalWriter::flush()
{
    auto* worker = static_cast<JournalWorker*>(FWorker);
    QMetaObject::invokeMethod(worker, [] {}, Qt::BlockingQueuedConnection);
}
