// Writes that fail because another program holds the file: each says so in one box naming the file and
// the reason, and whether a read on the way or the change itself failed; the window stays as it was
// (the record shown with its edits, the message window open, the scheduler and the planner with their
// entries) and nothing stored changes. Once the file is free the same step goes through.

#include "addressbook/addressbook.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/ui/windowservices.h"
#include "core/ui/zipcode.h"
#include "correspondence/followupletters.h"
#include "listings/listings.h"
#include "prospects/prospect.h"
#include "scheduling/generalmessage.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagecheck.h"
#include "scheduling/planner.h"
#include "scheduling/plannerfile.h"
#include "sold/sold.h"
#include "support/helddatabase.h"
#include "support/messagefixture.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordingprinter.h"
#include "support/recordwindowkit.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <optional>

using namespace keldo;
using namespace keldo::test;

namespace {

// The day the planner steps open and the day storedslot reads. Its year also picks the year file
// that plannerfile names, and it falls two days before the birthday addrecord gives.
const QDate pageday{2025, 6, 16};

// Hands back the form of window type W as its RecordWindow, so record steps can click, trigger and
// read any of the four record windows alike.
template <class W> RecordWindow &windowof()
{
    return form<W>();
}

// Chooses the window for a record kind. The listing kind and any kind not named here both fall to
// the listings window.
RecordWindow &windowof(int kind)
{
    switch (kind) {
    case customerkind::address:
        return windowof<addressbook>();
    case customerkind::prospect:
        return windowof<prospect>();
    case customerkind::sold:
        return windowof<sold>();
    default:
        return windowof<listings>();
    }
}

// The New menu item of the kind's window (the prospect window wires its own).
QString newitem(const RecordWindow &w)
{
    // An empty newitem in the kind's setup means the window is the prospect window, whose New item
    // is found under m_newprospect. Every other window names its own.
    return w.setup().newitem.isEmpty() ? QStringLiteral("m_newprospect") : w.setup().newitem;
}

// A record its window's checks pass, with a birthday this week (the clock stands at 16 June 2025).
void addrecord(const ProgramFolder &folder, int kind, int id, const QString &last)
{
    // Every record gets an id, the first name Ann and the given last name. The fields below are
    // added only for the kinds that need them.
    QVariantMap fields{{"id", id}, {"first", "Ann"}, {"last", last}};
    if (kind == customerkind::prospect) { // in the prospect window's first view
        fields.insert("interestlevel", "Hot (In Market Now)");
        fields.insert("prospecttype0", 1);
        fields.insert("prospecttype1", 1);
    }
    // Indexed straight by the kind's number and read only for non-address kinds, so those numbers
    // must lie from 1 to 3. The empty first entry is never read.
    const char *maindate[] = {"", "datelisted", "dateacquired", "datesold"};
    if (kind != customerkind::address) {
        // The id becomes the day of the month: id 1 gives "2025-01-01" and id 2 gives
        // "2025-01-02". An id of 10 or more would give a malformed date such as "2025-01-010".
        fields.insert(QString::fromLatin1(maindate[kind]), QStringLiteral("2025-01-0%1").arg(id));
        fields.insert("datelastcontact", QStringLiteral("2025-01-0%1").arg(id));
        // 18 June lies two days after the clock's 16 June, so the Birthdays step finds both
        // records. An address-book record never gets a birthday here.
        fields.insert("birthday", "1970-06-18");
    }
    // Qualified so the call reaches the fixture's field-map addrecord rather than this
    // four-argument one.
    test::addrecord(folder, kind, fields);
}

// "id:last:Flag" of every stored record of the kind, read outside the program (the address book has no
// Flag).
QString storedrecords(const ProgramFolder &folder, int kind)
{
    // For the address book a fixed 0 fills the third part, so its rows read like the others, as in
    // "1:Allen:0". Elsewhere a null Flag or a null last name reads as empty, which keeps three
    // parts per row.
    const QString flag = kind == customerkind::address ? QStringLiteral("0") : QStringLiteral("ifnull(Flag, '')");
    // The inner SELECT orders by id so the list reads 1 before 2, and group_concat joins the rows
    // with single spaces. An empty table yields SQL NULL, which toString turns into an empty
    // string, leaving "stored " with nothing after it.
    return folder
        .sqlvalue(recordfile(kind),
                  QStringLiteral(R"(SELECT group_concat(id || ':' || ifnull(last, '') || ':' || %1, ' ')
                                    FROM (SELECT * FROM "table" ORDER BY id))")
                      .arg(flag))
        .toString();
}

// The full path of the planner's year file for pageday's year, inside the folder's data directory.
QString plannerfile(const ProgramFolder &folder)
{
    return folder.datapath(plannerfilename(pageday.year()));
}

// The first slot of the planner's day as the year file holds it.
QString storedslot(const ProgramFolder &folder)
{
    // Reads the file from outside the program, so the comparison uses what reached the disk, not
    // what the window shows.
    QFile file(plannerfile(folder));
    // Each day has one fixed-size record, with day 1 at offset 0. For 16 June 2025, day 167 of the
    // year, the read starts at 166 times plannerrecordsize. A file that cannot be opened or sought
    // gives "unread" instead of a failed test.
    if (!file.open(QIODevice::ReadOnly) || !file.seek((dayofyear(pageday) - 1) * plannerrecordsize))
        return QStringLiteral("unread");
    // Only the first textwidth bytes are taken as the first slot. They are trimmed so that
    // whitespace padding drops out and "Typed" compares equal.
    return QString::fromLatin1(file.read(plannerdayrec::textwidth)).trimmed();
}

// What holds a file for the step: another program's lock on a database, or a folder in the place of
// the planner's year file (moved aside meanwhile), which no program can write.
class Hold {
public:
    // A name ending in ".FIL" is treated as the planner's year file: it is renamed to its path
    // plus ".aside" and a directory is made in its place. Any other name is a database, held by
    // HeldDatabase in the given BEGIN kind. Any failure ends the run with qFatal, so no row ever
    // runs without its hold.
    Hold(const ProgramFolder &folder, const QString &file, const QByteArray &kind) : m_path(folder.datapath(file))
    {
        if (file.endsWith(QLatin1String(".FIL"))) {
            if (!QFile::rename(m_path, m_path + QStringLiteral(".aside")) || !QDir().mkpath(m_path))
                qFatal("cannot hold %s", qPrintable(m_path));
            return;
        }
        m_held = std::make_unique<HeldDatabase>(databasenamed(file), kind.constData());
    }
    // A database hold ends with m_held, which the unique_ptr frees after this body runs. A folder
    // hold must be undone here, first by removing the directory and then by renaming the ".aside"
    // file back, so the retry works on the real file.
    ~Hold()
    {
        if (m_held)
            return;
        if (!QDir(m_path).removeRecursively() || !QFile::rename(m_path + QStringLiteral(".aside"), m_path))
            qFatal("cannot free %s", qPrintable(m_path));
    }
    // The program's waits on the lock.
    int waits() const { return m_held ? m_held->waits() : 0; }

private:
    // The full data path of the held file, used again by the destructor to undo a folder hold.
    QString m_path;
    // Null for a folder hold. Whether it is set decides which way the destructor frees the file
    // and whether waits() has anything to report.
    std::unique_ptr<HeldDatabase> m_held;
};

// The boxes that told something, not the questions the steps ask ("Delete Listing?").
QList<ScriptedDialogs::Call> toldboxes(ProgramFolder &folder)
{
    // Keeps the calls of kind message or yesno, in the order they were made. Calls of any other
    // kind are left out.
    QList<ScriptedDialogs::Call> boxes;
    for (const ScriptedDialogs::Call &call : std::as_const(folder.dialogs().calls))
        if (call.kind == QLatin1String("message") || call.kind == QLatin1String("yesno"))
            boxes << call;
    return boxes;
}

// Each step after its setup; what it shows and stores is what the test compares.
class Steps {
public:
    // The folder is held by reference, so the ProgramFolder must outlive the Steps. The kind
    // selects the record window and table for record steps; the data rows pass 0 for message and
    // planner steps.
    Steps(ProgramFolder &folder, int kind) : m_folder(folder), m_kind(kind) {}

    void setup(const QString &step)
    {
        // The step name decides the setup. A name containing "message" or "re-schedule" builds a
        // due reminder, a name starting with "planner" opens the planner, and every other name is
        // a record step.
        if (step.contains(QLatin1String("message")) || step.contains(QLatin1String("re-schedule"))) {
            test::mainwindowcountingarms(m_arms);
            // One unseen reminder is added: id 5, type 4, dated 15 June at 08:00, with the text
            // "Call Ann". checkmessages then runs the program's own check over it.
            test::addmessage(m_folder, {5, 4, "2025-06-15", "08:00", 0, "Call Ann"});
            checkmessages();
            // A re-schedule step begins by pressing Command1 of the first open message window,
            // since its run then drives the generalmessagecreate form that loadedform finds.
            if (step.contains(QLatin1String("re-schedule")))
                openmessagewindows().value(0)->Command1_Click();
            flushdeletes();
        } else if (step.startsWith(QLatin1String("planner"))) {
            // On failure QVERIFY returns only from setup, which is why the test checks
            // QTest::currentTestFailed after calling it.
            QVERIFY(showplanner(pageday));
            // The typed text stays unsaved, so before the step the window shows "Typed" while the
            // stored slot does not.
            form<planner>().timeperiod[0]->setText(QStringLiteral("Typed"));
        } else {
            // Two records, 1 Able and 2 Baker, so Next has a record to move to and Delete leaves
            // one behind.
            addrecord(m_folder, m_kind, 1, QStringLiteral("Able"));
            addrecord(m_folder, m_kind, 2, QStringLiteral("Baker"));
            RecordWindow &w = windowof(m_kind);
            w.show();
            // New and Birthdays start from the grid with no record opened. The other record steps
            // start on record 1 with its last name edited.
            if (step != QLatin1String("new") && step != QLatin1String("birthdays")) {
                openrow(w, 1);
                // Sorted where Able was, so the grid's order stays.
                w.settext(QStringLiteral("last"), QStringLiteral("Allen"));
            }
        }
        // Cleared here so the boxes counted afterwards come from the step alone.
        m_folder.dialogs().reset();
    }

    void run(const QString &step)
    {
        // Each message, re-schedule and planner step is a single click or close on its own window.
        // Any other name is a record step.
        if (step == QLatin1String("delete message")) {
            openmessagewindows().value(0)->Command2_Click();
        } else if (step == QLatin1String("message closed")) {
            openmessagewindows().value(0)->close(); // its close box
        } else if (step == QLatin1String("re-schedule saved")) {
            loadedform<generalmessagecreate>()->Command1_Click();
        } else if (step == QLatin1String("re-schedule left")) {
            loadedform<generalmessagecreate>()->Command2_Click();
        } else if (step == QLatin1String("planner saved")) {
            form<planner>().m_save->trigger();
        } else if (step == QLatin1String("planner closed")) {
            m_folder.dialogs().answers << false; // not closed without its page
            form<planner>().Command1_Click();
        } else {
            // Record steps find their controls through the window's setup. Close presses
            // closebutton, Next presses navbuttons[2], Delete and New trigger menu items, and any
            // other name triggers m_birthdays.
            RecordWindow &w = windowof(m_kind);
            const RecordSetup &s = w.setup();
            if (step == QLatin1String("close"))
                click(w, s.closebutton);
            else if (step == QLatin1String("next"))
                click(w, s.navbuttons[2]);
            else if (step == QLatin1String("delete"))
                trigger(w, s.deleteitem);
            else if (step == QLatin1String("new"))
                trigger(w, newitem(w));
            else
                trigger(w, QStringLiteral("m_birthdays"));
        }
        // flushdeletes runs after every step, just as cleanup() runs it after each row, before
        // observed() reads the windows.
        flushdeletes();
    }

    // Gives the step's visible and stored state as a short list of strings. The test takes it
    // before the held step, compares it after that step, and compares it with the row's afterwards
    // once the file is free again.
    QStringList observed(const QString &step) const
    {
        if (step.contains(QLatin1String("message")) || step.contains(QLatin1String("re-schedule"))) {
            const generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
            // With every reminder deleted, this gives "windows ", "no scheduler" and "stored ", as
            // the Delete Message row expects.
            return {QStringLiteral("windows ") + openmessageids().join(u' '),
                    scheduler && scheduler->isVisible() ? QStringLiteral("scheduler open")
                                                        : QStringLiteral("no scheduler"),
                    QStringLiteral("stored ") + storedmessages().join(u' ')};
        }
        if (step.startsWith(QLatin1String("planner"))) {
            const planner *page = loadedform<planner>();
            // While the planner is visible it is reported by the text of its first slot, otherwise
            // as closed, alongside the slot read back from the file.
            return {page && page->isVisible() ? QStringLiteral("planner shows ") + page->timeperiod[0]->text()
                                              : QStringLiteral("planner closed"),
                    QStringLiteral("stored ") + storedslot(m_folder)};
        }
        RecordWindow &w = windowof(m_kind);
        // A record window in grid mode is described by the ids it lists, as in "grid 1 2".
        // Otherwise it is described by its shown id and last name, as in "record 2 Baker".
        const QString shown = w.gridmode() ? QStringLiteral("grid ") + gridids(w).join(u' ')
                                           : QStringLiteral("record %1 %2").arg(w.shownid()).arg(w.text("last"));
        return {shown, QStringLiteral("stored ") + storedrecords(m_folder, m_kind)};
    }

private:
    ProgramFolder &m_folder;
    int m_kind;
    // Handed to mainwindowcountingarms during message setups.
    int m_arms = 0;
};

// The steps whose change another program can hold off at its commit, each with what it stores.
class CommitSteps {
public:
    // Holds the folder by reference, like Steps, so the folder must outlive this object.
    explicit CommitSteps(ProgramFolder &folder) : m_folder(folder) {}

    void setup(const QString &step)
    {
        // The zip window is filled in but not submitted; run presses Command1 to add the zip code.
        if (step == QLatin1String("add zip code")) {
            zipcode &window = showzipcode();
            window.zcity->setText(QStringLiteral("Keldoville"));
            window.zstate->setText(QStringLiteral("KS"));
            window.zzip->setText(QStringLiteral("66999"));
        } else if (step == QLatin1String("letter batch")) {
            // A one-line RTF letter with a <firstname> field, saved under the file name t.rtf that
            // the scheduled message refers to.
            QFile letter(QDir(m_folder.path()).filePath(QStringLiteral("letters/t.rtf")));
            QVERIFY(letter.open(QIODevice::WriteOnly));
            letter.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear <firstname>,\\par}");
            // One listing, Ann Lee, is marked for printing and last contacted on 1 January, so a
            // stamp written by the batch shows up as a changed date.
            test::addrecord(m_folder, customerkind::listing,
                            {{"id", 1},
                             {"first", "Ann"},
                             {"last", "Lee"},
                             {"includeinprinting", 1},
                             {"datelisted", "2025-01-01"},
                             {"datelastcontact", "2025-01-01"}});
            // Message 1, type 5, for 16 June at 08:00, unseen and carrying the letter's path.
            // stored() reads it back as "1:" followed by its jobstate.
            test::addmessage(m_folder, {1, 5, "2025-06-16", "08:00", 0, "Sent Letter", 1, "C:\\Letters\\t.rtf"});
            // The recording printer takes the batch, so the letters print without a real device.
            installrecordingprinter();
        } else {
            QFile book(QDir(m_folder.path()).filePath(QStringLiteral("book.csv")));
            QVERIFY(book.open(QIODevice::WriteOnly));
            // Two rows with dates written two ways, 3/7/2025 and 2025-04-01. A complete import
            // stores 2 listings.
            book.write("first,last,datelisted\r\nAnn,Smith,3/7/2025\r\nBob,Jones,2025-04-01\r\n");
            form<listings>().show();
        }
        m_folder.dialogs().reset();
    }

    void run(const QString &step)
    {
        if (step == QLatin1String("add zip code")) {
            form<zipcode>().Command1_Click();
        } else if (step == QLatin1String("letter batch")) {
            runfollowupletters();
        } else {
            // The import asks two things, answered in order: first the path of book.csv, then yes.
            m_folder.dialogs().answers << QDir(m_folder.path()).filePath(QStringLiteral("book.csv")) << true;
            trigger(form<listings>(), QStringLiteral("miport"));
        }
        flushdeletes();
    }

    QString stored(const QString &step) const
    {
        // Counts only rows with the typed city, so "zip codes 1" means exactly the one added row.
        if (step == QLatin1String("add zip code"))
            return QStringLiteral("zip codes %1")
                .arg(m_folder.sqlvalue("zipcodes.mdb", R"(SELECT COUNT(*) FROM "table" WHERE z_city = 'Keldoville')")
                         .toInt());
        // Gives the listing's last contact date next to each stored message written as
        // messageid:jobstate, for example "contacted 2025-01-01, letters 1:2". Once the batch goes
        // through, the message is gone and the list after "letters" is empty.
        if (step == QLatin1String("letter batch"))
            return QStringLiteral("contacted %1, letters %2")
                .arg(storedfield(m_folder, customerkind::listing, 1, "datelastcontact").toString(),
                     m_folder
                         .sqlvalue("messagedata.mdb", R"(SELECT group_concat(messageid || ':' || jobstate, ' ')
                                                            FROM "table")")
                         .toString());
        // The number of stored listings: 0 after a failed import and 2 after a complete one.
        return QStringLiteral("listings %1")
            .arg(m_folder.sqlvalue("listings.mdb", R"(SELECT COUNT(*) FROM "table")").toInt());
    }

private:
    ProgramFolder &m_folder;
};

} // namespace

class tst_failedwrites : public QObject {
    Q_OBJECT

private slots:
    // Runs after every row of every test function, so each row ends the same way each step does.
    void cleanup() { flushdeletes(); }

    void failedwritesaysso_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("hold");
        QTest::addColumn<QString>("said");           // the box's text up to the reason
        QTest::addColumn<QStringList>("afterwards"); // what the step gives once the file is free

        // Each record kind, with its row label and the noun that its save and delete boxes use.
        const std::tuple<const char *, int, const char *> kinds[] = {
            {"listings", customerkind::listing, "listing"},
            {"prospects", customerkind::prospect, "prospect"},
            {"sold", customerkind::sold, "customer"},
            {"address book", customerkind::address, "address"}};
        for (const auto &[name, kind, noun] : kinds) {
            const QString file = recordfile(kind);
            // The part of the box text that every row of the kind shares, such as " in
            // listings.mdb (another program may be using it): ".
            const QString in = QStringLiteral(" in %1 (another program may be using it): ").arg(file);
            // After Close or Next on a freed file, the edit to Allen is stored and record 2 is
            // left untouched.
            const QString typed = QStringLiteral("stored 1:Allen:0 2:Baker:0");
            QTest::addRow("%s, Close", name)
                << kind << "close" << file << QByteArray("EXCLUSIVE")
                << QStringLiteral("KELDO could not save the %1").arg(noun) + in << QStringList{"grid 1 2", typed};
            QTest::addRow("%s, Next", name)
                << kind << "next" << file << QByteArray("EXCLUSIVE")
                << QStringLiteral("KELDO could not save the %1").arg(noun) + in << QStringList{"record 2 Baker", typed};
            QTest::addRow("%s, Delete", name) << kind << "delete" << file << QByteArray("EXCLUSIVE")
                                              << QStringLiteral("KELDO could not delete the %1").arg(noun) + in
                                              << QStringList{"grid 2", "stored 2:Baker:0"};
            // The counter in database.mdb goes on, the table is read to check it: that read fails first.
            const QString newflag = kind == customerkind::address ? QStringLiteral("0") : QStringLiteral("100");
            // With the table held EXCLUSIVE, the check read fails before any write, so the box
            // says "could not read" and the retry gets number 3. The retried record stores flag
            // 100 in the three kinds that have a Flag; the address book shows the fixed 0 that
            // storedrecords puts in.
            QTest::addRow("%s, New", name) << kind << "new" << file << QByteArray("EXCLUSIVE")
                                           << QStringLiteral("KELDO could not read ") + recordkind(kind).records + in
                                           << QStringList{"record 3 ", "stored 1:Able:0 2:Baker:0 3::" + newflag};
        }
        const QString listingsin = QStringLiteral(" in listings.mdb (another program may be using it): ");
        const QString prefsin = QStringLiteral(" in database.mdb (another program may be using it): ");
        const QStringList newlisting{"record 3 ", "stored 1:Able:0 2:Baker:0 3::100"};
        // An IMMEDIATE hold lets reads through and blocks writes. This Close therefore gets past
        // its reads and fails at the save itself, with the same box text as the EXCLUSIVE row.
        QTest::newRow("listings, Close, writes held")
            << customerkind::listing << "close"
            << "listings.mdb" << QByteArray("IMMEDIATE") << "KELDO could not save the listing" + listingsin
            << QStringList{"grid 1 2", "stored 1:Allen:0 2:Baker:0"};
        // Here the counter in database.mdb has already moved on to 3 when the insert fails. The
        // retried New gets 4, and number 3 never appears.
        QTest::newRow("listings, New, writes held")
            << customerkind::listing << "new"
            << "listings.mdb" << QByteArray("IMMEDIATE") << "KELDO could not store the new listing" + listingsin
            << QStringList{"record 4 ", "stored 1:Able:0 2:Baker:0 4::100"};
        // A held counter fails before it moves, so the retry still takes number 3, as newlisting
        // expects.
        QTest::newRow("listings, New, counter unread")
            << customerkind::listing << "new"
            << "database.mdb" << QByteArray("EXCLUSIVE") << "KELDO could not read the preferences" + prefsin
            << newlisting;
        QTest::newRow("listings, New, counter unsaved")
            << customerkind::listing << "new"
            << "database.mdb" << QByteArray("IMMEDIATE") << "KELDO could not save the next record number" + prefsin
            << newlisting;
        // After the retry both records carry Flag 1, since both 18 June birthdays fall in the week
        // of 16 June.
        QTest::newRow("listings, Birthdays unmarked")
            << customerkind::listing << "birthdays"
            << "listings.mdb" << QByteArray("IMMEDIATE") << "KELDO could not mark the listings" + listingsin
            << QStringList{"grid 1 2", "stored 1:Able:1 2:Baker:1"};

        const QString messagesin = QStringLiteral(" in messagedata.mdb (another program may be using it): ");
        // After the retry the reminder is deleted: no window is open, no scheduler is shown and
        // nothing is stored.
        QTest::newRow("Delete Message") << 0 << "delete message"
                                        << "messagedata.mdb" << QByteArray("EXCLUSIVE")
                                        << "KELDO could not delete the message" + messagesin
                                        << QStringList{"windows ", "no scheduler", "stored "};
        QTest::newRow("seen reminder's close box")
            << 0 << "message closed"
            << "messagedata.mdb" << QByteArray("EXCLUSIVE") << "KELDO could not delete the message" + messagesin
            << QStringList{"windows ", "no scheduler", "stored "};
        // A saved re-schedule leaves one stored message, read as "6:0", in place of reminder 5.
        const QStringList replaced{"windows ", "no scheduler", "stored 6:0"};
        // Both re-schedule save rows expect a box that starts with "Error with Data" and a line
        // break before the file's text.
        QTest::newRow("Re-Schedule, saved, messages unread")
            << 0 << "re-schedule saved"
            << "messagedata.mdb" << QByteArray("EXCLUSIVE")
            << "Error with Data\nKELDO could not read the messages" + messagesin << replaced;
        QTest::newRow("Re-Schedule, saved, writes held")
            << 0 << "re-schedule saved"
            << "messagedata.mdb" << QByteArray("IMMEDIATE")
            << "Error with Data\nKELDO could not save the message" + messagesin << replaced;
        // Leaving the scheduler stores reminder 5 again, read as "5:0" once the file is free.
        QTest::newRow("Re-Schedule, left") << 0 << "re-schedule left"
                                           << "messagedata.mdb" << QByteArray("IMMEDIATE")
                                           << "KELDO could not put the reminder back on the schedule" + messagesin
                                           << QStringList{"windows ", "no scheduler", "stored 5:0"};

        // With an empty hold kind, Hold puts a folder in place of P2025.FIL. The %1 is filled with
        // the file's native path before the comparison, and this box carries no SQLite reason.
        QTest::newRow("planner, Save") << 0 << "planner saved"
                                       << "P2025.FIL" << QByteArray() << "The planner file %1 could not be written."
                                       << QStringList{"planner shows Typed", "stored Typed"};
        // Once the file is free, EXIT writes the typed slot and the planner closes.
        QTest::newRow("planner, EXIT") << 0 << "planner closed"
                                       << "P2025.FIL" << QByteArray() << "The planner file %1 could not be written."
                                       << QStringList{"planner closed", "stored Typed"};
    }

    void failedwritesaysso()
    {
        QFETCH(int, kind);
        QFETCH(QString, step);
        QFETCH(QString, file);
        QFETCH(QByteArray, hold);
        QFETCH(QString, said);
        QFETCH(QStringList, afterwards);
        // Each row gets a fresh ProgramFolder, so rows share no stored data.
        ProgramFolder folder;
        Steps steps(folder, kind);
        steps.setup(step);
        if (QTest::currentTestFailed())
            return;
        // Taken with the file free, as the state the failed step must leave unchanged.
        const QStringList before = steps.observed(step);
        int waits = 0;
        {
            // The hold lives only inside this block, so the file is free again for the checks and
            // the retry below.
            const Hold held(folder, file, hold);
            steps.run(step);
            // Read while the hold still exists; after the block m_held is gone.
            waits = held.waits();
        }

        const QList<ScriptedDialogs::Call> boxes = toldboxes(folder);
        // Exactly one box is expected: the failure is told once, not once per failed statement.
        QCOMPARE(boxes.size(), 1);
        if (hold.isEmpty())
            said = said.arg(QDir::toNativeSeparators(folder.datapath(file)));
        QVERIFY2(boxes[0].text.startsWith(said), qPrintable(boxes[0].text));
        // A database hold must produce a box that ends with SQLite's own reason.
        if (!hold.isEmpty())
            QVERIFY2(boxes[0].text.endsWith(QLatin1String(": database is locked")), qPrintable(boxes[0].text));
        // No statement tried twice (SQLite gives up at once where a read would have to become a write).
        QVERIFY2(waits <= 1, qPrintable(QString::number(waits)));
        // The failed step must leave both the window and the files as they were before it ran.
        QCOMPARE(steps.observed(step), before);

        folder.dialogs().reset();
        // The same step again, now with nothing holding the file.
        steps.run(step);
        QCOMPARE(toldboxes(folder).size(), 0);
        QCOMPARE(steps.observed(step), afterwards);
    }

    void failedcommitsaysso_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("hold"); // "read": another program's read transaction; else how BEGIN holds
        QTest::addColumn<QString>("said");    // the one box of an error, whole
        QTest::addColumn<QString>("held");    // what is stored after the step, the file held
        QTest::addColumn<QString>("freed");   // what is stored after the step, the file free again
        // Adds SQLite's reason after the file name, so each expected box text is complete and can
        // be compared whole.
        const auto in = [](const char *file) {
            return QStringLiteral(" in %1 (another program may be using it): database is locked").arg(file);
        };
        const QString zipadded = "KELDO could not add the zip code" + in("zipcodes.mdb");
        QTest::newRow("Add Zip Code, writes held")
            << "add zip code"
            << "zipcodes.mdb" << QByteArray("IMMEDIATE") << zipadded << "zip codes 0"
            << "zip codes 1";
        // A read transaction lets the zip code's statements through and blocks only its commit.
        // Both kinds of hold give the same box and store nothing.
        QTest::newRow("Add Zip Code, its commit held off by a read")
            << "add zip code"
            << "zipcodes.mdb" << QByteArray("read") << zipadded << "zip codes 0"
            << "zip codes 1";
        // Printed and marked so: the next printing writes the stamp without printing the letter again.
        QTest::newRow("letter batch, the contact stamp's commit held off by a read")
            << "letter batch"
            << "listings.mdb" << QByteArray("read")
            << "1 letters were printed, but KELDO could not write their contact date and history" + in("listings.mdb")
                   + ". They stay scheduled, and the next printing writes it without printing them again:\n"
                     "    Ann Lee: t.rtf"
            << "contacted 2025-01-01, letters 1:2"
            << "contacted 2025-06-16, letters ";
        // In the letter rows the held file decides the outcome. With listings.mdb held, the letter
        // prints, message 1 is left with jobstate 2 and the contact date stays 1 January. With
        // messagedata.mdb held, printing stops before the letter and the jobstate stays 0.
        QTest::newRow("letter batch, the schedule's commit held off by a read")
            << "letter batch"
            << "messagedata.mdb" << QByteArray("read")
            << "The messages database could not be changed, so printing stopped. The 1 letters not printed stay "
               "scheduled.\nKELDO could not record the letter to Ann Lee as going out"
                   + in("messagedata.mdb") + "."
            << "contacted 2025-01-01, letters 1:0"
            << "contacted 2025-06-16, letters ";
        // The whole import is undone, so the file holds 0 listings, not just one of the two.
        QTest::newRow("Import, its commit held off by a read")
            << "import"
            << "listings.mdb" << QByteArray("read")
            << "KELDO could not store the imported listings" + in("listings.mdb") + "\nNo listings were imported."
            << "listings 0"
            << "listings 2";
    }

    // A change that another program lets through statement by statement and holds off only at its
    // commit is told as any failed write: the file and SQLite's reason, with nothing half stored.
    void failedcommitsaysso()
    {
        QFETCH(QString, step);
        QFETCH(QString, file);
        QFETCH(QByteArray, hold);
        QFETCH(QString, said);
        QFETCH(QString, held);
        QFETCH(QString, freed);
        ProgramFolder folder;
        CommitSteps steps(folder);
        steps.setup(step);
        if (QTest::currentTestFailed())
            return;
        {
            // The named database as the program opens it; every holder below uses it.
            const Database &db = databasenamed(file);
            // Only one arrangement is built per row. For "read" it is BusyWaits on the program's
            // database plus another program's open read at its path; otherwise it is a
            // HeldDatabase beginning in the row's mode.
            std::optional<BusyWaits> busy;
            std::optional<HeldRead> reading;
            std::optional<HeldDatabase> locked;
            if (hold == "read") {
                busy.emplace(db);
                reading.emplace(db.path());
            } else {
                locked.emplace(db, hold.constData());
            }
            // All three optionals end with this block, destroyed in reverse order of declaration,
            // before the boxes are read.
            steps.run(step);
        }
        QStringList errors;
        // Only boxes titled Error count, and they are compared whole against the row's said.
        for (const ScriptedDialogs::Call &call : toldboxes(folder))
            if (call.title == QLatin1String("Error"))
                errors << call.text;
        QCOMPARE(errors, QStringList{said});
        QCOMPARE(steps.stored(step), held);

        folder.dialogs().reset();
        if (step == QLatin1String("add zip code"))
            QVERIFY(form<zipcode>().isVisible()); // kept open with what was typed, for another try
        // The same step again with the file free; no Error box may appear and the full change must
        // be stored.
        steps.run(step);
        for (const ScriptedDialogs::Call &call : toldboxes(folder))
            QVERIFY2(call.title != QLatin1String("Error"), qPrintable(call.text));
        QCOMPARE(steps.stored(step), freed);
    }
};

QTEST_MAIN(tst_failedwrites)
#include "tst_failedwrites.moc"
