// Reads of the four record windows that fail: a database held by another program, or a read that stops
// part way. Each says so once, naming the file and the reason; nothing that could not be read passes
// for no records, or for an empty record that Close would write back.

#include "addressbook/addressbook.h"
#include "addressbook/addresssearch.h"
#include "core/recordwindow/viewflow.h"
#include "core/storage/clock.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "correspondence/labels.h"
#include "correspondence/letter.h"
#include "correspondence/printaddress.h"
#include "listings/listings.h"
#include "listings/listingsearch.h"
#include "prospects/prospect.h"
#include "prospects/prospectsearch.h"
#include "sold/sold.h"
#include "support/helddatabase.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordingprinter.h"
#include "support/recordwindowkit.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace keldo;
using namespace keldo::test;

namespace {

// What each record window calls its controls.
struct Controls {
    const char *view;   // a plain view of the Quick Search menu
    const char *search; // the Quick Search frame's button
    const char *close;  // the record's Close button
};

Controls controlsof(int kind)
{
    switch (kind) {
    case customerkind::address:
        return {"m_alladdresses", "Command2", "Command18"};
    case customerkind::prospect:
        return {"m_allprospects", "Command10", "Command5"};
    case customerkind::sold:
        return {"m_allcustomers", "Command4", "Command5"};
    default:
        return {"m_alllistings", "Command11", "Command5"};
    }
}

template <class W> RecordWindow *windowof(bool load)
{
    return load ? &form<W>() : loadedform<W>();
}

// The kind's window, loaded first when load says so; null when it is not loaded.
RecordWindow *windowof(int kind, bool load = true)
{
    switch (kind) {
    case customerkind::address:
        return windowof<addressbook>(load);
    case customerkind::prospect:
        return windowof<prospect>(load);
    case customerkind::sold:
        return windowof<sold>(load);
    default:
        return windowof<listings>(load);
    }
}

bool openbyid(int kind, qint64 id)
{
    switch (kind) {
    case customerkind::address:
        return RecordWindow::openrecordbyid<addressbook>(id, nullptr);
    case customerkind::prospect:
        return RecordWindow::openrecordbyid<prospect>(id, nullptr);
    case customerkind::sold:
        return RecordWindow::openrecordbyid<sold>(id, nullptr);
    default:
        return RecordWindow::openrecordbyid<listings>(id, nullptr);
    }
}

// The Search button of the kind's search window (the sold window has none), with no criteria.
void searchwindow(int kind)
{
    if (kind == customerkind::address)
        form<addresssearch>().Command1_Click();
    else if (kind == customerkind::prospect)
        form<prospectsearch>().Command1_Click();
    else
        form<listingsearch>().Command9_Click();
}

// A record every view and search of its window lists (a prospect is hot, of both types), dated in order of the id; its
// birthday is this week (the clock stands at 16 June 2025).
void addrecord(const ProgramFolder &folder, int kind, int id, const QString &last)
{
    QVariantMap fields{{"id", id}, {"first", "Ann"}, {"last", last}, {"city", "Town"}};
    const QString day = QStringLiteral("2025-01-0%1").arg(id);
    const char *maindate[] = {"", "datelisted", "dateacquired", "datesold"};
    if (kind != customerkind::address) {
        fields.insert(QString::fromLatin1(maindate[kind]), day);
        fields.insert("datelastcontact", day);
        fields.insert("birthday", "1970-06-18");
        fields.insert("includeinprinting", 1);
    }
    if (kind == customerkind::prospect) {
        fields.insert("interestlevel", "Hot (In Market Now)");
        fields.insert("prospecttype0", 1);
        fields.insert("prospecttype1", 1);
    }
    test::addrecord(folder, kind, fields);
}

// Every stored row of the kind's table, read outside the program.
QStringList storedrows(const ProgramFolder &folder, int kind)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("snapshot"));
        db.setDatabaseName(folder.datapath(recordfile(kind)));
        if (!db.open())
            return {QStringLiteral("unopened")};
        QSqlQuery query(QStringLiteral("SELECT * FROM \"table\" ORDER BY id"), db);
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            rows << values.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("snapshot"));
    return rows;
}

// The sold window's totals and averages; nothing for the other windows.
QStringList figures(const RecordWindow *w)
{
    QStringList texts;
    if (qobject_cast<const sold *>(w)) {
        for (const char *name : {"ttsold", "ttsales", "ttcom", "ttexp", "ttnet", "aasales", "aacom", "aaexp", "aanet"})
            texts << w->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    return texts;
}

// The box a failed read of the kind's records starts with.
QString unreadprefix(int kind)
{
    const RecordStore store(kind);
    // Told so for a file another program holds.
    const QString locked = QStringLiteral("database is locked");
    return QStringLiteral("Error: ")
           + readfailure(store.database(), store.kind().records, locked).chopped(locked.size());
}

// The printouts of a record window's list: its own Print List, the hand-offs of its menu, and the label,
// letter and envelope windows already open on its kind.
QStringList printoutsof(int kind)
{
    QStringList printouts{QStringLiteral("Print List")};
    if (kind != customerkind::address)
        printouts << QStringLiteral("Print Labels") << QStringLiteral("label window") << QStringLiteral("Print Letters")
                  << QStringLiteral("letter window");
    if (kind == customerkind::listing || kind == customerkind::prospect)
        printouts << QStringLiteral("envelope window");
    return printouts;
}

// Opens the window a printout prints from before the record window reads anything.
void openprintout(ProgramFolder &folder, int kind, const QString &printout)
{
    if (printout == QLatin1String("label window")) {
        state().labelsource = quint8(kind);
        showlabel();
    } else if (printout == QLatin1String("letter window")) {
        folder.dialogs().answers.enqueue(QDir(folder.path()).filePath(QStringLiteral("letters/Thank You.rtf")));
        form<letter>().Command1_Click();
        state().lettermode = quint8(2 * kind - 1);
    } else if (printout == QLatin1String("envelope window")) {
        showprintaddress(kind);
    }
}

void print(RecordWindow &w, const QString &printout)
{
    const bool listings = w.setup().kind == customerkind::listing;
    if (printout == QLatin1String("Print List"))
        trigger(w, listings ? QStringLiteral("m_printlistings") : QStringLiteral("m_printlist"));
    else if (printout == QLatin1String("Print Labels"))
        trigger(w, QStringLiteral("m_printlabels"));
    else if (printout == QLatin1String("Print Letters"))
        trigger(w, listings ? QStringLiteral("m_printletter") : QStringLiteral("m_printletters"));
    else if (printout == QLatin1String("label window"))
        form<label>().Command1_Click(0);
    else if (printout == QLatin1String("letter window"))
        form<letter>().Command2_Click();
    else
        form<printaddress>().Command1_Click();
}

// Whether the printout went as far as it could: a job, or for a hand-off its window shown.
bool printed(const QString &printout, const RecordingBackend &printer)
{
    if (printout == QLatin1String("Print Labels"))
        return loadedform<label>();
    if (printout == QLatin1String("Print Letters"))
        return loadedform<letter>();
    return printer.jobs > 0;
}

const QString overflowat3 = QStringLiteral("SELECT * FROM \"table\" WHERE CASE WHEN id = 3 THEN "
                                           "abs(-9223372036854775808) ELSE 1 END ORDER BY id");

} // namespace

class TestRecordReads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { flushdeletes(); }
    void heldatabase_data();
    void heldatabase();
    void readstoppedpartway_data();
    void readstoppedpartway();
    void printoutsafterfailedload_data();
    void printoutsafterfailedload();
    void printoutsofunreadview_data();
    void printoutsofunreadview();
    void printoutwindowsafternew_data();
    void printoutwindowsafternew();
    void partialsearchtellsreason_data();
    void partialsearchtellsreason();
    void partialviewafternothingtoreset_data();
    void partialviewafternothingtoreset();
};

void TestRecordReads::heldatabase_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("action");
    const std::pair<const char *, int> kinds[] = {{"listings", customerkind::listing},
                                                  {"prospects", customerkind::prospect},
                                                  {"sold", customerkind::sold},
                                                  {"address book", customerkind::address}};
    for (const auto &[name, kind] : kinds) {
        for (const char *action : {"load", "view", "quick search", "grid click", "open by id", "grid rebuilt"})
            QTest::addRow("%s, %s", name, action) << kind << QString::fromLatin1(action);
        if (kind != customerkind::address)
            QTest::addRow("%s, birthdays", name) << kind << QStringLiteral("birthdays");
        if (kind != customerkind::sold)
            QTest::addRow("%s, search window", name) << kind << QStringLiteral("search window");
    }
}

// The database held EXCLUSIVE by another program past the busy wait: one box naming the file and the
// reason, no "Does Not Exist"; the window keeps what it showed (a window that had shown nothing shows
// nothing), never an empty record; nothing is written. Once the lock is gone the same step reads.
void TestRecordReads::heldatabase()
{
    QFETCH(int, kind);
    QFETCH(QString, action);
    ProgramFolder folder;
    addrecord(folder, kind, 1, QStringLiteral("Able"));
    addrecord(folder, kind, 2, QStringLiteral("Baker"));
    const Controls controls = controlsof(kind);
    const bool loadedbefore = action != QLatin1String("load") && action != QLatin1String("open by id");
    RecordWindow *w = windowof(kind, loadedbefore);
    if (w) {
        w->show();
        QCOMPARE(recordnumbers(*w), (QList<int>{1, 2}));
        qobject_cast<QLineEdit *>(w->control(QStringLiteral("sname")))->setText(QStringLiteral("Able"));
    }
    const RecordStore store(kind);
    const QStringList stored = storedrows(folder, kind);
    const View view = store.view();
    const QString caption = w ? w->windowTitle() : QString();
    const QStringList shownfigures = figures(w);
    QVERIFY(folder.dialogs().calls.isEmpty());

    auto act = [&] {
        if (action == QLatin1String("load"))
            w = windowof(kind);
        else if (action == QLatin1String("view"))
            trigger(*w, QString::fromLatin1(controls.view));
        else if (action == QLatin1String("quick search"))
            click(*w, QString::fromLatin1(controls.search));
        else if (action == QLatin1String("grid click"))
            w->grid().clickrow(gridrowof(*w, 1));
        else if (action == QLatin1String("open by id"))
            openbyid(kind, 1);
        else if (action == QLatin1String("birthdays"))
            trigger(*w, QStringLiteral("m_birthdays"));
        else if (action == QLatin1String("search window"))
            searchwindow(kind);
        else {
            w->cleargrid();
            w->creategrid();
        }
    };
    int waits = 0;
    {
        const HeldDatabase held(store.database());
        act();
        waits = held.waits();
    }
    flushdeletes();
    const QStringList said = folder.dialogs().texts();
    QCOMPARE(said.size(), 1);
    // SQLite's reason alone, without the driver's step ("Unable to fetch row").
    QVERIFY2(said[0].startsWith(unreadprefix(kind)) && said[0].endsWith(QLatin1String("database is locked")),
             qPrintable(said[0]));
    QCOMPARE(waits, 1);

    if (action == QLatin1String("open by id")) {
        // Loaded for the record alone, the window goes again, and its next load is the first again.
        QVERIFY(!windowof(kind, false));
        QVERIFY(state().*(store.kind().firstload));
    } else {
        QVERIFY(w->gridmode());
        const bool nothingshown = action == QLatin1String("load") || action == QLatin1String("grid rebuilt");
        QCOMPARE(recordnumbers(*w), nothingshown ? QList<int>() : (QList<int>{1, 2}));
        // A first load installs its view before it reads.
        if (action != QLatin1String("load")) {
            QCOMPARE(store.view(), view);
            QCOMPARE(store.list().count(), 2);
        }
        // A flag view shows its caption before it reads, as it always has.
        if (action != QLatin1String("load") && action != QLatin1String("birthdays"))
            QCOMPARE(w->windowTitle(), caption);
        // Totals of nothing read are not shown as 0.
        if (nothingshown) {
            for (const QString &figure : figures(w))
                QVERIFY2(figure.isEmpty(), qPrintable(figure));
        } else {
            QCOMPARE(figures(w), shownfigures);
        }
        if (!w->gridmode())
            click(*w, QString::fromLatin1(controls.close));
    }
    QCOMPARE(storedrows(folder, kind), stored);

    // The same step again, once the lock is gone.
    if (action == QLatin1String("load")) {
        w->close();
        flushdeletes();
    }
    act();
    if (action == QLatin1String("search window"))
        QCOMPARE(folder.dialogs().texts().mid(1), QStringList{"Search Results: 2 Records Found"});
    else
        QCOMPARE(folder.dialogs().calls.size(), 1);
    w = windowof(kind, false);
    QVERIFY(w);
    if (action == QLatin1String("grid click") || action == QLatin1String("open by id")) {
        QVERIFY(!w->gridmode());
        QCOMPARE(w->shownid(), 1);
        QCOMPARE(w->text(QStringLiteral("last")), QStringLiteral("Able"));
    } else if (action == QLatin1String("quick search")) {
        QCOMPARE(recordnumbers(*w), QList<int>{1});
    } else {
        QCOMPARE(recordnumbers(*w), (QList<int>{1, 2}));
    }
}

void TestRecordReads::readstoppedpartway_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("search");
    const std::pair<const char *, int> kinds[] = {{"listings", customerkind::listing},
                                                  {"prospects", customerkind::prospect},
                                                  {"sold", customerkind::sold},
                                                  {"address book", customerkind::address}};
    for (const auto &[name, kind] : kinds) {
        QTest::addRow("%s, view", name) << kind << false;
        QTest::addRow("%s, search", name) << kind << true;
    }
}

// A read that stops at its third row (an integer overflow) shows the two rows read, which the list
// holds and a click opens, and its one box says the list is incomplete; a search says it in place of
// its count.
void TestRecordReads::readstoppedpartway()
{
    QFETCH(int, kind);
    QFETCH(bool, search);
    ProgramFolder folder;
    for (int id = 1; id <= 3; ++id)
        addrecord(folder, kind, id, QStringLiteral("Buyer%1").arg(id));
    RecordWindow &w = *windowof(kind);
    const View stops{overflowat3, {}};
    if (search) {
        QVERIFY(showsearchresultin(w, stops));
    } else {
        QVERIFY(w.setview(stops));
    }
    const RecordStore store(kind);
    QCOMPARE(folder.dialogs().texts(),
             QStringList{QStringLiteral("Error: ")
                         + partialreadfailure(store.database(), store.kind().records, "integer overflow", 2)});
    QVERIFY(folder.dialogs().texts()[0].endsWith(QLatin1String("The list is incomplete: it shows only the first 2.")));
    QCOMPARE(store.view(), stops);
    QCOMPARE(store.list().count(), 2);
    QCOMPARE(gridnumbers(w), (QList<int>{1, 2}));
    openrow(w, 2);
    QCOMPARE(w.text(QStringLiteral("last")), QStringLiteral("Buyer2"));
    QCOMPARE(folder.dialogs().calls.size(), 1);
}

void TestRecordReads::printoutsafterfailedload_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("none");
    QTest::newRow("listings, labels") << customerkind::listing << "m_printlabels"
                                      << "No Active Listings";
    QTest::newRow("listings, letters") << customerkind::listing << "m_printletter"
                                       << "No Active Listings";
    QTest::newRow("prospects, labels") << customerkind::prospect << "m_printlabels"
                                       << "No Active Prospects";
    QTest::newRow("sold, letters") << customerkind::sold << "m_printletters"
                                   << "No Active Customers";
}

// A window whose first read failed holds no rows: its printouts say the failed read again, never that
// there are no customers, and once the records can be read the same printout finds them.
void TestRecordReads::printoutsafterfailedload()
{
    QFETCH(int, kind);
    QFETCH(QString, item);
    QFETCH(QString, none);
    ProgramFolder folder;
    addrecord(folder, kind, 1, QStringLiteral("Able"));
    RecordWindow *w = nullptr;
    {
        const HeldDatabase held(RecordStore(kind).database());
        w = windowof(kind);
        w->show();
        trigger(*w, item);
    }
    const QStringList said = folder.dialogs().texts();
    QCOMPARE(said.size(), 2);
    for (const QString &text : said)
        QVERIFY2(text.startsWith(unreadprefix(kind)) && text.contains(QLatin1String("database is locked")),
                 qPrintable(text));
    QVERIFY(!said.join(u'\n').contains(none));

    // The grid read again finds the record, and the list goes to the printout.
    w->creategrid();
    QCOMPARE(recordnumbers(*w), QList<int>{1});
    QCOMPARE(RecordStore(kind).list().count(), 1);
    QVERIFY(RecordStore(kind).viewread().iswhole());
}

void TestRecordReads::printoutsofunreadview_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("printout");
    const std::pair<const char *, int> kinds[] = {{"listings", customerkind::listing},
                                                  {"prospects", customerkind::prospect},
                                                  {"sold", customerkind::sold},
                                                  {"address book", customerkind::address}};
    for (const auto &[name, kind] : kinds) {
        for (const char *situation : {"first view failed", "opened again, file held", "read stopped part way"}) {
            for (const QString &printout : printoutsof(kind))
                QTest::addRow("%s, %s, %s", name, situation, qPrintable(printout))
                    << kind << QString::fromLatin1(situation) << printout;
        }
    }
}

// A window's view that was not read whole, printed once the file is free: each time one box naming the
// file and why (or how many records could be read), no question before it and no job, whatever the
// shared list still holds from an earlier opening; once a view is read the printout goes ahead.
void TestRecordReads::printoutsofunreadview()
{
    QFETCH(int, kind);
    QFETCH(QString, situation);
    QFETCH(QString, printout);
    ProgramFolder folder;
    for (int id = 1; id <= 3; ++id)
        addrecord(folder, kind, id, QStringLiteral("Buyer%1").arg(id));
    const RecordingBackend *printer = installrecordingprinter();
    openprintout(folder, kind, printout);
    folder.dialogs().reset();
    const RecordStore store(kind);
    RecordWindow *w = nullptr;
    if (situation == QLatin1String("opened again, file held")) {
        windowof(kind)->show();
        QCOMPARE(store.list().count(), 3);
        windowof(kind)->close();
        flushdeletes();
    }
    if (situation == QLatin1String("read stopped part way")) {
        w = windowof(kind);
        w->show();
        QVERIFY(w->setview(View{overflowat3, {}}));
    } else {
        const HeldDatabase held(store.database());
        w = windowof(kind);
        w->show();
        QVERIFY(recordnumbers(*w).isEmpty());
    }
    QCOMPARE(folder.dialogs().calls.size(), 1);
    const QString failure = situation == QLatin1String("read stopped part way")
                                ? partialreadfailure(store.database(), store.kind().records, "integer overflow", 2)
                                : readfailure(store.database(), store.kind().records, "database is locked");

    for (int time = 1; time <= 2; ++time) {
        folder.dialogs().reset();
        print(*w, printout);
        QCOMPARE(folder.dialogs().texts(), QStringList{"Error: " + failure + "\n\nNothing was printed."});
        QVERIFY(!printed(printout, *printer));
    }

    folder.dialogs().reset();
    QVERIFY(w->showdefaultview());
    print(*w, printout);
    for (const ScriptedDialogs::Call &call : std::as_const(folder.dialogs().calls))
        QVERIFY2(call.kind != QLatin1String("message"), qPrintable(call.text));
    QVERIFY(printed(printout, *printer));
}

void TestRecordReads::printoutwindowsafternew_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("printout");
    QTest::addColumn<QString>("step");
    const std::pair<const char *, int> kinds[] = {
        {"listings", customerkind::listing}, {"prospects", customerkind::prospect}, {"sold", customerkind::sold}};
    for (const auto &[name, kind] : kinds) {
        for (const QString &printout : printoutsof(kind)) {
            if (!printout.endsWith(QLatin1String("window")))
                continue;
            for (const char *step : {"New", "New, file held at print", "flag pass, nothing to reset"})
                QTest::addRow("%s, %s, %s", name, qPrintable(printout), step) << kind << printout << QString(step);
        }
    }
}

// A label, letter or envelope window opened on a view read whole prints the view's records after New in the
// record window (whose list holds the new record alone: the view is read again) or a flag pass that found
// nothing to reset, never the new record alone; a view that cannot be read again is said in one box.
void TestRecordReads::printoutwindowsafternew()
{
    QFETCH(int, kind);
    QFETCH(QString, printout);
    QFETCH(QString, step);
    ProgramFolder folder;
    for (int id = 1; id <= 3; ++id)
        addrecord(folder, kind, id, QStringLiteral("Buyer%1").arg(id));
    RecordingBackend *printer = installrecordingprinter();
    RecordWindow &w = *windowof(kind);
    w.show();
    QVERIFY(w.showdefaultview());
    QCOMPARE(recordnumbers(w), (QList<int>{1, 2, 3}));
    openprintout(folder, kind, printout);
    if (step.startsWith(QLatin1String("New"))) {
        trigger(w, w.setup().kind == customerkind::prospect ? QStringLiteral("m_newprospect") : w.setup().newitem);
        QVERIFY(!w.gridmode());
    } else {
        // No record holds a date in the pass's reset field.
        FlagPass pass = birthdaypass(QStringLiteral("Birthdays"), QStringLiteral("datenextcontact"));
        QCOMPARE(showflagpass(recordviews(w), pass, clock::today()), FlagOutcome::NothingToReset);
    }
    if (step == QLatin1String("New, file held at print")) {
        // The view cannot be read again: one box, and nothing printed.
        const HeldDatabase held(RecordStore(kind).database());
        folder.dialogs().reset();
        print(w, printout);
        const RecordStore store(kind);
        QCOMPARE(folder.dialogs().texts(),
                 QStringList{"Error: " + readfailure(store.database(), store.kind().records, "database is locked")
                             + "\n\nNothing was printed."});
        QCOMPARE(printer->jobs, 0);
        return;
    }
    // The view as it stands now: the new record too, when the view holds it (all are printed).
    RecordList view;
    QVERIFY(view.open(RecordStore(kind).database(), RecordStore(kind).view()));
    QVERIFY(view.count() >= 3);
    folder.dialogs().reset();
    print(w, printout);
    if (printout == QLatin1String("letter window")) {
        QCOMPARE(printer->jobs, view.count());
    } else {
        // Each address ends in its city line; the new record's has no city.
        QStringList names, cities;
        for (const PrintOperation &op : operationsofkind(*printer, PrintOperation::Text)) {
            if (op.text.startsWith(QLatin1String("Ann ")))
                names << op.text;
            if (op.text.contains(u','))
                cities << op.text.trimmed();
        }
        QCOMPARE(names, (QStringList{"Ann Buyer1", "Ann Buyer2", "Ann Buyer3"}));
        QCOMPARE(cities.size(), view.count());
    }
    for (const ScriptedDialogs::Call &call : std::as_const(folder.dialogs().calls))
        QVERIFY2(call.kind != QLatin1String("message"), qPrintable(call.text));
}

void TestRecordReads::partialsearchtellsreason_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("listings") << customerkind::listing;
    QTest::newRow("prospects") << customerkind::prospect;
    QTest::newRow("sold") << customerkind::sold;
    QTest::newRow("address book") << customerkind::address;
}

// A search that stops part way keeps why it stopped: Print List's box names the file and SQLite's reason.
void TestRecordReads::partialsearchtellsreason()
{
    QFETCH(int, kind);
    ProgramFolder folder;
    for (int id = 1; id <= 3; ++id)
        addrecord(folder, kind, id, QStringLiteral("Buyer%1").arg(id));
    const RecordingBackend *printer = installrecordingprinter();
    RecordWindow &w = *windowof(kind);
    QVERIFY(showsearchresultin(w, View{overflowat3, {}}));
    folder.dialogs().reset();
    print(w, QStringLiteral("Print List"));
    const RecordStore store(kind);
    QCOMPARE(folder.dialogs().texts(),
             QStringList{"Error: " + partialreadfailure(store.database(), store.kind().records, "integer overflow", 2)
                         + "\n\nNothing was printed."});
    QCOMPARE(printer->jobs, 0);
}

void TestRecordReads::partialviewafternothingtoreset_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("listings") << customerkind::listing;
    QTest::newRow("prospects") << customerkind::prospect;
    QTest::newRow("sold") << customerkind::sold;
}

// A search that stopped part way, then a flag pass that finds nothing to reset: the grid keeps the rows
// read and takes the pass's caption, and its list stays what the grid shows, though the view now reads
// whole. Print List and the label window say the same of it: neither prints a set the other does not.
void TestRecordReads::partialviewafternothingtoreset()
{
    QFETCH(int, kind);
    ProgramFolder folder;
    for (int id = 1; id <= 3; ++id)
        addrecord(folder, kind, id, id == 3 ? QStringLiteral("Stop") : QStringLiteral("Buyer%1").arg(id));
    RecordWindow &w = *windowof(kind);
    w.show();
    // The read stops at the third row while its name is Stop.
    const View stops{QStringLiteral("SELECT * FROM \"table\" WHERE CASE WHEN last = 'Stop' THEN "
                                    "abs(-9223372036854775808) ELSE 1 END ORDER BY id"),
                     {}};
    QVERIFY(showsearchresultin(w, stops));
    QCOMPARE(recordnumbers(w), (QList<int>{1, 2}));
    folder.sql(recordfile(kind), R"(UPDATE "table" SET last = 'Buyer3' WHERE id = 3)");

    // No record holds a date in the pass's reset field.
    folder.dialogs().reset();
    FlagPass pass = birthdaypass(QStringLiteral("Customers with Birthdays"), QStringLiteral("datenextcontact"));
    QCOMPARE(showflagpass(recordviews(w), pass, clock::today()), FlagOutcome::NothingToReset);
    QCOMPARE(w.windowTitle(), QStringLiteral("Customers with Birthdays"));
    QCOMPARE(recordnumbers(w), (QList<int>{1, 2}));
    QVERIFY(folder.dialogs().calls.isEmpty());

    const auto printout = [&](const QString &which) {
        const RecordingBackend *printer = installrecordingprinter();
        folder.dialogs().reset();
        if (which == QLatin1String("label window"))
            openprintout(folder, kind, which);
        print(w, which);
        QStringList seen;
        for (const ScriptedDialogs::Call &call : std::as_const(folder.dialogs().calls)) {
            if (call.kind == QLatin1String("message"))
                seen << call.title + QStringLiteral(": ") + call.text;
        }
        seen << QStringLiteral("jobs %1").arg(printer->jobs);
        for (const PrintOperation &op : operationsofkind(*printer, PrintOperation::Text)) {
            if (op.text.startsWith(QLatin1String("Ann ")))
                seen << op.text;
        }
        return seen;
    };
    const QStringList list = printout(QStringLiteral("Print List"));
    QCOMPARE(printout(QStringLiteral("label window")), list);
    const RecordStore store(kind);
    QCOMPARE(list,
             (QStringList{"Error: " + partialreadfailure(store.database(), store.kind().records, "integer overflow", 2)
                              + "\n\nNothing was printed.",
                          "jobs 0"}));
}

QTEST_MAIN(TestRecordReads)
#include "tst_recordreads.moc"
