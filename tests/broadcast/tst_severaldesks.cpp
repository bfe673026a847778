// Several desks on one database: what one stores, another sees at its next showing; a save
// and an import at the same moment each stay whole; and on a server, a transaction that
// meets another desk's runs once more, a lost connection is told once and made again by
// the next action, and brivora-copy moves a file to the server and back.
#include "base/Clock.h"
#include "base/Errors.h"
#include "base/WorkProgress.h"
#include "broadcast/ProjectStore.h"
#include "data/Settings.h"
#include "broadcast/Records.h"
#include "data/Database.h"
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "data/DatabaseCopy.h"
#include "support/ScriptedDialogs.h"
#include "support/TestWorkspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QString unreachablePrefix()
{
    return QString::fromLatin1(Database::UnreachableText).section(u'%', 0, 0);
}

qint64 backendOf(Database &database)
{
    QSqlQuery query(database.connection());
    if (!query.exec(u"select pg_backend_pid()"_s) || !query.next())
        qFatal("no backend");
    return query.value(0).toLongLong();
}

// The server drops the desk's connection, as when it restarts or the network goes.
void dropConnectionOf(const TestWorkspace &ws, Database &database)
{
    ws.value(u"select pg_terminate_backend(%1)"_s.arg(backendOf(database)));
}

// One desk's import with replace: every profile goes, and the new ones come, in two groups.
void importProfiles(Database &database, const QString &prefix, int count)
{
    database.transaction([&] {
        database.execute(database.prepared(u"DELETE FROM profile"_s));
        Database::RowInsert rows(database, u"profile"_s,
                                 {u"name"_s, u"mobile_number"_s, u"group_name"_s, u"languages"_s});
        for (int i = 0; i < count; ++i)
            rows.add({u"%1 %2"_s.arg(prefix).arg(i), u"6012%1"_s.arg(i), i % 2 ? u"G2"_s : u"G1"_s, u"MALAY"_s});
        rows.finish();
    });
}

std::pair<int, QString> runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("BRIVORA_TOOLS") + u'/' + tool, arguments);
    process.waitForFinished(300000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

QList<QStringList> fileRows(const QString &path, const QString &statement)
{
    QList<QStringList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery query(db);
        if (!query.exec(statement))
            qFatal("%s", qPrintable(statement));
        while (query.next()) {
            QStringList row;
            for (int c = 0; c < query.record().count(); ++c)
                row << (query.value(c).isNull() ? u"<null>"_s : query.value(c).toString());
            rows << row;
        }
    }
    QSqlDatabase::removeDatabase(u"check"_s);
    return rows;
}

// A copy's progress that asks to stop once it has shown so many figures.
struct CancelAfter final : WorkProgress {
    explicit CancelAfter(int figures)
        : figures(figures)
    {
    }
    void show(const QString &, qint64 done, qint64 all) override
    {
        shown << u"%1/%2"_s.arg(done).arg(all);
        total = all;
    }
    bool cancelRequested() override { return shown.size() >= figures; }

    int figures;
    QStringList shown;
    qint64 total = 0;
};

} // namespace

class TestSeveralDesks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whatOneDeskStoresTheOtherSeesAtItsNextShowing();
    void aSaveAndAnImportAtOnceStayWhole();
    void aServerFileThatNamesNoServerIsSaid();
    void aTransactionThatMeetsAnotherDesksRunsOnceMore();
    void aLostServerIsToldOnceAndTheNextActionConnectsAgain();
    void recordsOfSentMessagesWaitForTheServer();
    void copyMovesAFileToTheServerAndBack();
};

void TestSeveralDesks::whatOneDeskStoresTheOtherSeesAtItsNextShowing()
{
    TestWorkspace ws;
    Database first;
    Database second;
    Dataset typed(first, u"q_profile"_s, u"select * from profile"_s);
    Dataset shown(second, u"q_profile"_s, u"select * from profile order by name"_s);
    typed.open();
    shown.open();
    first.transaction([&] {
        for (const QString &name : {u"Tan Ah Kow 陈"_s, u"Siti"_s}) {
            typed.append();
            typed.setValue(u"name"_s, name);
            typed.post();
        }
    });
    QCOMPARE(shown.recordCount(), 0); // a snapshot, until it is shown again
    shown.refresh();
    QCOMPARE(shown.recordCount(), 2);
    QCOMPARE(shown.text(u"name"_s), u"Siti"_s);
}

void TestSeveralDesks::aSaveAndAnImportAtOnceStayWhole()
{
    TestWorkspace ws;
    const QString location = ws.location();
    {
        Database database(location);
        importProfiles(database, u"old"_s, 300);
    }
    // The other desk imports again and again, 300 profiles or 200, while this desk saves:
    // once for each save, so that neither desk keeps the other waiting for good.
    std::atomic<bool> saving = true;
    std::atomic<int> imports = 0;
    std::atomic<int> saves = 0;
    QString importError;
    std::thread otherDesk([&] {
        try {
            Database database(location);
            while (saving) {
                if (imports > saves) {
                    std::this_thread::yield();
                    continue;
                }
                importProfiles(database, imports % 2 ? u"old"_s : u"new"_s, imports % 2 ? 300 : 200);
                ++imports;
            }
        } catch (const BrivoraError &error) {
            importError = error.text();
        }
    });

    {
        // The other desk stops, also when a check below fails.
        const auto stop = qScopeGuard([&] {
            saving = false;
            otherDesk.join();
        });
        DataModule dm;
        ScriptedDialogs dialogs;
        Clock clock;
        Settings settings(dm);
        ProjectStore projects(dm, settings, dialogs, clock);
        for (int save = 0; save < 12 || imports < 3; ++save) {
            dialogs.answer(Dialogs::Answer::Yes);
            QVERIFY(projects.saveAndPopulate({u"RAYA"_s, QString(), {u"G1"_s, u"G2"_s}, u"Salam"_s, u"Hello"_s}));
            ++saves;
            // Every recipient list is one import's, whole, in both its groups.
            const QStringList recipients = ws.rows(u"select count(*), min(substr(name, 1, 3)), "
                                                   "max(substr(name, 1, 3)) from project_detail"_s)
                                               .first();
            QVERIFY2(recipients == (QStringList{u"300"_s, u"old"_s, u"old"_s})
                         || recipients == (QStringList{u"200"_s, u"new"_s, u"new"_s}),
                     qPrintable(recipients.join(u' ')));
        }
    }
    QCOMPARE(importError, QString());
    QCOMPARE(ws.value(u"select count(*) from project"_s), u"1"_s);
    const QString profiles = ws.value(u"select count(*) from profile"_s);
    QVERIFY2(profiles == u"300"_s || profiles == u"200"_s, qPrintable(profiles));
}

void TestSeveralDesks::aServerFileThatNamesNoServerIsSaid()
{
    TestWorkspace ws(false);
    QFile named(QDir::current().filePath(QString::fromLatin1(Database::ServerFileName)));
    QVERIFY(named.open(QIODevice::WriteOnly | QIODevice::Truncate));
    named.write("\\\\office-pc\\share\\Dovrel.mdb\n");
    named.close();
    try {
        Database().connection();
        QFAIL("a database was opened");
    } catch (const BrivoraError &error) {
        QCOMPARE(error.text(),
                 u"The file '%1' must hold the address of the database server on its first line, as "
                 "postgresql://user@host/database"_s.arg(QDir::toNativeSeparators(named.fileName())));
    }
    try {
        Database(u"postgresql://brivora:secret@office-pc/brivora"_s).connection();
        QFAIL("a database was opened");
    } catch (const BrivoraError &error) {
        QVERIFY2(!error.text().contains(u"secret"_s), qPrintable(error.text()));
        QVERIFY2(error.text().contains(u"~/.pgpass"_s), qPrintable(error.text()));
    }
}

void TestSeveralDesks::aTransactionThatMeetsAnotherDesksRunsOnceMore()
{
    if (!TestWorkspace::onServer())
        QSKIP("a file's transactions wait for each other and never fail so");
    TestWorkspace ws;
    // What the server answers a transaction that another desk's made fail.
    ws.exec(u"create function another_desk(fail boolean) returns int language plpgsql as $$ begin "
            "if fail then raise exception 'could not serialize access' using errcode = 'serialization_failure'; "
            "end if; return 0; end $$"_s);
    Database database;
    int runs = 0;
    auto work = [&](int failingRuns) {
        return [&, failingRuns] {
            ++runs;
            database.execute(database.prepared(u"insert into \"grouping\"(group_name) values ('ONCE')"_s));
            QSqlQuery &check = database.prepared(u"select another_desk(?)"_s);
            check.bindValue(0, runs <= failingRuns);
            database.execute(check);
            check.finish();
        };
    };
    database.transaction(work(1));
    QCOMPARE(runs, 2);
    QCOMPARE(ws.value(u"select count(*) from grouping"_s), u"1"_s);

    runs = 0;
    try {
        database.transaction(work(2));
        QFAIL("the transaction was not refused");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(),
                 u"Another desk changed the same rows at the same moment, so nothing was stored. "
                 "Please try again"_s);
    }
    QCOMPARE(runs, 2);
    QCOMPARE(ws.value(u"select count(*) from grouping"_s), u"1"_s);
}

void TestSeveralDesks::aLostServerIsToldOnceAndTheNextActionConnectsAgain()
{
    if (!TestWorkspace::onServer())
        QSKIP("about a server");
    TestWorkspace ws;
    Database database;
    Dataset groups(database, u"q_group"_s, u"select * from grouping"_s);
    groups.open();
    try {
        database.transaction([&] {
            groups.append();
            groups.setValue(u"group_name"_s, u"FIRST"_s);
            groups.post();
            dropConnectionOf(ws, database);
            groups.append();
            groups.setValue(u"group_name"_s, u"SECOND"_s);
            groups.post();
        });
        QFAIL("the transaction went on without its server");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.text().startsWith(unreachablePrefix()), qPrintable(error.text()));
        QVERIFY(error.isPassing());
    }
    QCOMPARE(ws.value(u"select count(*) from grouping"_s), u"0"_s); // nothing half-written

    // The next action connects again by itself.
    groups.refresh();
    QCOMPARE(groups.recordCount(), 0);
    database.transaction([&] {
        groups.append();
        groups.setValue(u"group_name"_s, u"AGAIN"_s);
        groups.post();
    });
    QCOMPARE(ws.value(u"select group_name from grouping"_s), u"AGAIN"_s);
}

void TestSeveralDesks::recordsOfSentMessagesWaitForTheServer()
{
    if (!TestWorkspace::onServer())
        QSKIP("about a server; a file's counterpart is a lock");
    TestWorkspace ws;
    ws.exec(u"insert into project_detail(project_name, name, msg_send) values ('RAYA', 'Ali', 'Salam')"_s);
    Database database;
    Clock clock;
    clock.setScale(0.01);
    Records records(database, clock);
    QStringList failures;
    connect(&records, &Records::writeFailed, this, [&](const QString &text) { failures << text; });
    QCOMPARE(records.detail(1)->name, u"Ali"_s);

    dropConnectionOf(ws, database);
    const QDateTime sent(QDate(2026, 12, 9), QTime(10, 30));
    records.markSent(std::make_shared<const qint64>(1), sent);
    MessageRecord log;
    log.name = u"Ali"_s;
    log.message = u"Salam "_s;
    log.status = u"SEND"_s;
    log.sent = sent;
    records.appendLog(log);
    QCOMPARE(records.pendingCount(), 2);
    try {
        records.flush();
        QFAIL("the records were written without a connection");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.text().startsWith(unreachablePrefix()), qPrintable(error.text()));
    }
    QCOMPARE(records.pendingCount(), 2);

    // Once the operator's next action has connected again, the records follow by themselves.
    Dataset groups(database, u"q_group"_s, u"select * from grouping"_s);
    groups.open();
    QTRY_COMPARE(records.pendingCount(), 0);
    QCOMPARE(ws.rows(u"select status, date_send from project_detail"_s),
             (QList<QStringList>{{u"SEND"_s, u"2026-12-09 10:30:00"_s}}));
    QCOMPARE(ws.rows(u"select name, msg_send, status from transaction_log"_s),
             (QList<QStringList>{{u"Ali"_s, u"Salam "_s, u"SEND"_s}}));
    QCOMPARE(failures, QStringList());
}

void TestSeveralDesks::copyMovesAFileToTheServerAndBack()
{
    if (!TestWorkspace::onServer())
        QSKIP("about a server");
    TestWorkspace ws(false);
    QTemporaryDir files;
    const QString source = files.filePath(u"Dovrel.mdb"_s);
    const QString back = files.filePath(u"back.mdb"_s);
    QCOMPARE(runTool(u"brivora-newdb"_s, {source}).first, 0);
    {
        Database file(source);
        QSqlQuery fill(file.connection());
        for (const QString &statement :
             {u"insert into profile(id_profile, name, nickname, group_name) values "
              "(7, 'Tan Ah Kow 陈', NULL, 'VIP'), (9, 'Kumar குமார்', '', 'VIP'), (12, 'Siti 😀', 'Ti', 'STAFF')"_s,
              u"insert into project(id, project_name, project_date) values (4, 'RAYA', '2026-12-08 00:00:00')"_s,
              u"insert into project_detail(id, project_name, name, msg_send, status, date_send) values "
              "(5, 'RAYA', 'Siti', 'Salam' || char(13, 10) || 'Siti', 'SEND', '2026-12-09 10:30:00'), "
              "(8, 'RAYA', 'Kumar', 'வணக்கம்', 'FAIL', NULL)"_s,
              u"insert into smsc values ('+60123'), (NULL)"_s, u"update languages set lang1 = 'CHINESE'"_s,
              u"insert into options values ('answers', 'YES')"_s})
            QVERIFY2(fill.exec(statement), qPrintable(statement));
    }
    QCOMPARE(runTool(u"brivora-newdb"_s, {ws.location()}).first, 0);

    auto [code, said] = runTool(u"brivora-copy"_s, {source, ws.location()});
    QCOMPARE(code, 0);
    QVERIFY2(said.contains(u"project_detail: 2 rows\n"_s), qPrintable(said));
    QCOMPARE(ws.rows(u"select id_profile, name, nickname from profile order by id_profile"_s),
             (QList<QStringList>{{u"7"_s, u"Tan Ah Kow 陈"_s, u"<null>"_s},
                                 {u"9"_s, u"Kumar குமார்"_s, QString()},
                                 {u"12"_s, u"Siti 😀"_s, u"Ti"_s}}));
    QCOMPARE(ws.value(u"select lang1 from languages"_s), u"CHINESE"_s);
    // The counters go on after the copied ids.
    Database server;
    Dataset details(server, u"q_detail"_s, u"select * from project_detail"_s);
    details.open();
    details.append();
    details.setValue(u"name"_s, u"next"_s);
    details.post();
    QCOMPARE(ws.value(u"select max(id) from project_detail"_s), u"9"_s);

    // Copying again into a database that holds rows is refused, and nothing changes.
    std::tie(code, said) = runTool(u"brivora-copy"_s, {source, ws.location()});
    QCOMPARE(code, 1);
    QVERIFY2(said.contains(u"already holds rows"_s), qPrintable(said));
    QCOMPARE(ws.value(u"select count(*) from project_detail"_s), u"3"_s);

    // A copy cancelled half-way stores nothing.
    QCOMPARE(runTool(u"brivora-newdb"_s, {back}).first, 0);
    {
        Database server(ws.location());
        Database file(back);
        CancelAfter cancel(3);
        QVERIFY_THROWS_EXCEPTION(ActionStopped, DatabaseCopy::copy(server, file, {}, &cancel));
        QCOMPARE(cancel.shown.last(), u"2/%1"_s.arg(cancel.total));
        QVERIFY(cancel.total >= 9);
    }
    QCOMPARE(fileRows(back, u"select count(*) from project_detail"_s), QList<QStringList>{{u"0"_s}});
    QCOMPARE(fileRows(back, u"select count(*) from profile"_s), QList<QStringList>{{u"0"_s}});

    std::tie(code, said) = runTool(u"brivora-copy"_s, {ws.location(), back});
    QCOMPARE(code, 0);
    QCOMPARE(fileRows(back, u"pragma integrity_check"_s), QList<QStringList>{{u"ok"_s}});
    QCOMPARE(fileRows(back, u"select id, msg_send, date_send from project_detail order by id"_s),
             (QList<QStringList>{{u"5"_s, u"Salam\r\nSiti"_s, u"2026-12-09 10:30:00"_s},
                                 {u"8"_s, u"வணக்கம்"_s, u"<null>"_s},
                                 {u"9"_s, u"<null>"_s, u"<null>"_s}}));
    QCOMPARE(fileRows(back, u"select center_number from smsc order by rowid"_s),
             (QList<QStringList>{{u"+60123"_s}, {u"<null>"_s}}));
    QCOMPARE(fileRows(back, u"select id_profile, nickname from profile where nickname is null"_s),
             (QList<QStringList>{{u"7"_s, u"<null>"_s}}));
}

QTEST_GUILESS_MAIN(TestSeveralDesks)
#include "tst_severaldesks.moc"
