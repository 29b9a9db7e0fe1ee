// Another program reading the site journal, as any SQLite program does: opens the file (for
// reading and writing, as they open it by default), reads, and closes. Says on stdout how many
// sessions it read. A connection that closes as the file's last one carries the log into the
// file and removes it.
//   journal_reader FILE
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    int sessions = -1;
    QString error;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        d.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(QStringLiteral("SELECT count(*) FROM sessions")) && q.next())
                sessions = q.value(0).toInt();
            else
                error = q.lastError().text();
        } else {
            error = d.lastError().text();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    if (sessions < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d\n", sessions);
    return 0;
}
