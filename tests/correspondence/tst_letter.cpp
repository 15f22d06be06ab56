/*
 * Tests for the letter window: loading a template, printing letters to a whole list or to the
 * record on screen, margin parsing, and the hand-offs from the listing, prospect and sold windows.
 * Each test starts from a fresh ProgramFolder, adds records with addrecord, and opens the kind's
 * list or record window. It loads a template by queuing the path as the Open dialog's answer
 * before clicking Load Letter, sets state().lettermode, and clicks Print Letter. Results are
 * checked in three places: the recorded dialog texts, the job count of a recording printer, or
 * text read back with pdftotext from PDF files the backend writes. The printer backend is
 * installed before the print click, and every dialog answer is queued before the click that asks
 * for it.
 */
#include "core/printing/printer.h"
#include "core/richtext/richtextbox.h"
#include "core/storage/sharedstate.h"
#include "correspondence/letter.h"
#include "correspondence/letterhandoff.h"
#include "correspondence/letterprint.h"
#include "correspondence/mergeletter.h"
#include "listings/listings.h"
#include "listings/listingsearch.h"
#include "prospects/prospect.h"
#include "prospects/prospectsearch.h"
#include "sold/sold.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordingprinter.h"
#include "support/recordwindowkit.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlField>
#include <QTextCursor>
#include <QtTest>

#include <sys/stat.h>

using namespace keldo;
using keldo::test::addrecord;
using keldo::test::ProgramFolder;
using keldo::test::storedfield;

namespace {

// A small template: the name line shows which customer a letter went to.
const char *const nametemplate = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Dear <firstname> <lastname>,\\par "
                                 "{\\b <address>}\\par P.S. <ps>\\par}";

// Writes the template bytes into the program folder's letters subfolder under the given name and
// returns the full path. The default bytes are nametemplate.
QString writetemplate(const ProgramFolder &folder, const QString &name, const QByteArray &source = nametemplate)
{
    const QString path = QDir(folder.path()).filePath(QStringLiteral("letters/") + name);
    QFile file(path);
    // A short write fails the run just as a failed open does, so no test goes on with a truncated
    // template.
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Adds one record of the kind with a fixed last name of Lee, address 5 Main and contact history
// "old". Include-in-printing is stored as 1 or 0. Only listings (kind 1) also get datelisted and
// datelastcontact, both set to the given date.
void addperson(const ProgramFolder &folder, int kind, int id, const QString &first, bool included,
               const QString &date = QStringLiteral("2025-01-01"))
{
    QVariantMap fields{{QStringLiteral("id"), id},
                       {QStringLiteral("first"), first},
                       {QStringLiteral("last"), QStringLiteral("Lee")},
                       {QStringLiteral("address"), QStringLiteral("5 Main")},
                       {QStringLiteral("includeinprinting"), included ? 1 : 0},
                       {QStringLiteral("contacthistory"), QStringLiteral("old")}};
    if (kind == 1) {
        fields.insert(QStringLiteral("datelisted"), date);
        fields.insert(QStringLiteral("datelastcontact"), date);
    }
    addrecord(folder, kind, fields);
}

// The shared list of a kind opened on every record of its table, in id order.
ShownList &openlist(int kind)
{
    SharedState &s = state();
    // Kind 1 picks the listing list and database, kind 2 the prospect ones, and any other kind the
    // sold ones.
    ShownList &list = kind == 1 ? s.listings_rs : kind == 2 ? s.prospect_rs : s.sold_rs;
    const Database &db = kind == 1 ? s.listings_db : kind == 2 ? s.prospect_db : s.sold_db;
    // A list that fails to open ends the run at once, so no test counts letters from a list that
    // was never filled.
    if (!list.open(db, View{QStringLiteral("SELECT * FROM \"table\" ORDER BY id"), {}}))
        qFatal("list did not open");
    return list;
}

RecordWindow &recordwindow(int kind)
{
    // Follows the same kind numbering as openlist: 1 listings, 2 prospects, anything else sold.
    if (kind == 1)
        return form<listings>();
    if (kind == 2)
        return form<prospect>();
    return form<sold>();
}

// The kind's record window shown on the record, in record mode, as Print Letter(s) leaves it.
RecordWindow &shownrecord(int kind, qint64 id)
{
    RecordWindow &w = recordwindow(kind);
    // The window must both find the id and have left grid mode; a record shown only as a grid row
    // would not count as the record on screen.
    if (!w.showrecordbyid(id) || w.gridmode())
        qFatal("record %lld not shown", id);
    return w;
}

letter &loadedletter(ProgramFolder &folder, const QString &path)
{
    letter &w = form<letter>();
    // The path is queued before the click because the Open dialog takes its answer during the
    // click itself.
    folder.dialogs().answers.enqueue(path);
    w.Command1->click();
    return w;
}

QString pdftext(const QString &path)
{
    QProcess process;
    // The "-" argument makes pdftotext write the text to standard output. The wait has no timeout,
    // and if the tool cannot run the output read back is empty.
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of every PDF job written since the backend was made, in print order.
QStringList printedletters(const QString &firstpdf, int jobs)
{
    QStringList letters;
    for (int job = 1; job <= jobs; ++job) {
        // The first job writes the given file and each later job N writes "name (N).pdf". For
        // example, letters.pdf, letters (2).pdf … letters (7).pdf for seven jobs.
        const QString path =
            job == 1 ? firstpdf
                     : QString(firstpdf).replace(QStringLiteral(".pdf"), QStringLiteral(" (%1).pdf").arg(job));
        // simplified() folds line breaks and repeated blanks into single spaces, so the
        // addressee's first name is always the second word.
        letters << pdftext(path).simplified();
    }
    return letters;
}

} // namespace

class tst_letter : public QObject {
    Q_OBJECT
private slots:
    void opening();
    void loadletter();
    void loadletterrefused_data();
    void loadletterrefused();
    void wholelist();
    void wholelistcancelled();
    void currentrecord_data();
    void currentrecord();
    void recordonscreen_data();
    void recordonscreen();
    void printedletterreadsback();
    void margins_data();
    void margins();
    void nomarginroom();
    void failedjobstops();
    void reopenedkeepstemplate();
    void listinghandoff();
    void handoffbykind_data();
    void handoffbykind();
    void windowhandoffs();
    void failedcheckstillhandsoff_data();
    void failedcheckstillhandsoff();
    void sampletemplates();
    void picture();
};

void tst_letter::opening()
{
    // Each test makes its own ProgramFolder, so state() and the dialog recorder start fresh for
    // it.
    ProgramFolder folder;
    // The stored top margin has blanks around it; the field shows it trimmed. The bottom margin is
    // not set here and shows 1.
    state().prefs.tmargin = QStringLiteral(" 0.5 ");
    state().prefs.lmargin = QStringLiteral("0.75");
    letter &w = form<letter>();
    QCOMPARE(w.objectName(), QStringLiteral("letter"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Print Letters"));
    QCOMPARE(w.top_margin->text(), QStringLiteral("0.5"));
    QCOMPARE(w.left_margin->text(), QStringLiteral("0.75"));
    QCOMPARE(w.bottom_margin->text(), QStringLiteral("1"));
    QCOMPARE(w.Frame1->title(), QStringLiteral("Margins"));
    QVERIFY(w.ps->toPlainText().isEmpty());
    // Print stays disabled until a template is loaded.
    QVERIFY(!w.Command2->isEnabled());
    QCOMPARE(w.rtf1->text(), letter::openingtext());
    QTextCursor opening(w.rtf1->document());
    // charFormat() reports the format of the character before the cursor, so position 1 gives the
    // first character's font.
    opening.setPosition(1);
    QCOMPARE(opening.charFormat().font().pointSizeF(), 12.0);
    QVERIFY(opening.charFormat().font().family().startsWith(QStringLiteral("Arial")));
    QVERIFY(w.rtf1->isReadOnly());
    for (const char *name : {"rtf1", "Frame1", "top_margin", "bottom_margin", "left_margin", "right_margin", "ps",
                             "Command1", "Command2", "Command4"})
        QVERIFY2(w.findChild<QWidget *>(QLatin1StringView(name)), name);
    QCOMPARE(w.Command1->text(), QStringLiteral("&Load Letter"));
    QCOMPARE(w.Command2->text(), QStringLiteral("&Print Letter"));
    QCOMPARE(w.Command4->text(), QStringLiteral("E&xit"));

    // Exit frees the window; the next opening starts afresh, margins edits not kept.
    w.left_margin->setText(QStringLiteral("3"));
    w.Command4->click();
    // Exit frees the window with a deferred delete; flushing those events here is what lets
    // loadedform<letter>() return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!loadedform<letter>());
    // The 3 typed into the left margin before Exit was written neither to the new window nor to
    // the preferences.
    QCOMPARE(form<letter>().left_margin->text(), QStringLiteral("0.75"));
    QCOMPARE(state().prefs.lmargin, QStringLiteral("0.75"));
}

void tst_letter::loadletter()
{
    ProgramFolder folder;
    const QString path = writetemplate(folder, QStringLiteral("Plain Name"));
    letter &w = form<letter>();
    w.Command1->click(); // cancelled
    QVERIFY(!w.Command2->isEnabled());
    // Even when cancelled, the Open dialog was shown, pointing at the letters folder.
    QCOMPARE(folder.dialogs().calls.last().title, QStringLiteral("Open"));
    QCOMPARE(folder.dialogs().lastfolder, QDir(folder.path()).filePath(QStringLiteral("letters")));
    // "*.*" alone would hide a template saved without an extension.
    QVERIFY(folder.dialogs().lastfilter.startsWith(QStringLiteral("All Files (*.*")));
    // The patterns inside the filter's parentheses are split at blanks, and one of them must match
    // the extensionless name "Plain Name".
    QVERIFY(
        QDir::match(folder.dialogs().lastfilter.section(u'(', 1).chopped(1).split(u' '), QStringLiteral("Plain Name")));

    folder.dialogs().answers.enqueue(path);
    w.Command1->click();
    QVERIFY(w.Command2->isEnabled());
    // A loaded path is kept in the shared state as well as shown in the box.
    QCOMPARE(state().lettertemplate, path);
    QVERIFY(w.rtf1->text().startsWith(QStringLiteral("Dear <firstname> <lastname>,")));
}

void tst_letter::loadletterrefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not rich text") << "text";
    // For "missing", nothing is created at the bad path.
    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder") << "folder";
    // A named pipe would block a plain read; it must be refused like the other bad files.
    QTest::newRow("a pipe") << "pipe";
}

// A file that is not a template is reported; the window keeps the template it had.
void tst_letter::loadletterrefused()
{
    QFETCH(QString, kind);
    ProgramFolder folder;
    const QString good = writetemplate(folder, QStringLiteral("good.rtf"));
    // A good template is loaded first, so the test can prove the refused load leaves it in place.
    letter &w = loadedletter(folder, good);
    const QString shown = w.rtf1->text();

    const QString bad = QDir(folder.path()).filePath(QStringLiteral("letters/bad"));
    if (kind == QLatin1String("text"))
        writetemplate(folder, QStringLiteral("bad"), "Dear friend");
    else if (kind == QLatin1String("folder"))
        QDir().mkpath(bad);
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
    // Clearing the recorder makes the next count hold only this load: the Open dialog and then the
    // Error box.
    folder.dialogs().reset();
    folder.dialogs().answers.enqueue(bad);
    w.Command1->click();
    QCOMPARE(folder.dialogs().calls.size(), 2);
    QCOMPARE(folder.dialogs().calls.last().title, QStringLiteral("Error"));
    // The error names the refused path.
    QVERIFY(folder.dialogs().calls.last().text.contains(bad));
    QCOMPARE(w.rtf1->text(), shown);
    QCOMPARE(state().lettertemplate, good);
    QVERIFY(w.Command2->isEnabled());
}

// Ten listings, three excluded: seven letters in the view's order, no further word, the list
// left where the record window had it.
void tst_letter::wholelist()
{
    ProgramFolder folder;
    // id % 3 != 0 leaves out ids 3, 6 and 9, so seven of the ten listings are included.
    for (int id = 1; id <= 10; ++id)
        addperson(folder, 1, id, QStringLiteral("Name%1").arg(id), id % 3 != 0);
    ShownList &list = openlist(1);
    // The list is moved to position 4 before printing, and the test checks it is at 4 again
    // afterwards.
    list.moveto(4);
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("letters.pdf"));
    setprinterbackend(pdfbackend(pdf));
    letter &w = loadedletter(folder, writetemplate(folder, QStringLiteral("t.rtf")));
    w.ps->setPlainText(QStringLiteral("Call me"));
    // Per the hand-off tests, mode 2k−1 prints the whole list of kind k and mode 2k prints the
    // record on screen. Mode 1 is the whole listing list.
    state().lettermode = 1;
    folder.dialogs().reset();
    w.Command2->click();

    // A whole-list print asks once for confirmation and shows nothing after it.
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Are You Sure?: Print Letters?")});
    const QStringList letters = printedletters(pdf, 7);
    QStringList names;
    for (const QString &text : letters) {
        // "Dear Name1 Lee, …" gives "Name1".
        names << text.section(u' ', 1, 1);
        QVERIFY2(text.contains(QStringLiteral("P.S. Call me")), qPrintable(text));
    }
    QCOMPARE(names, (QStringList{"Name1", "Name2", "Name4", "Name5", "Name7", "Name8", "Name10"}));
    // An eighth file would mean an excluded listing was printed.
    QVERIFY(!QFile::exists(QString(pdf).replace(QStringLiteral(".pdf"), QStringLiteral(" (8).pdf"))));
    QCOMPARE(list.position(), 4);
}

void tst_letter::wholelistcancelled()
{
    ProgramFolder folder;
    addperson(folder, 3, 1, QStringLiteral("Ann"), true);
    openlist(3);
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    letter &w = loadedletter(folder, writetemplate(folder, QStringLiteral("t.rtf")));
    // Mode 5 is the whole sold list. The queued false declines the confirmation, so no job is
    // started.
    state().lettermode = 5;
    folder.dialogs().answers.enqueue(false);
    w.Command2->click();
    QCOMPARE(recording->jobs, 0);
}

void tst_letter::currentrecord_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("included");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<QStringList>("said");
    const QStringList none;
    QTest::newRow("listing") << 2 << true << 1 << none;
    QTest::newRow("prospect") << 4 << true << 1 << none;
    QTest::newRow("sold") << 6 << true << 1 << none;
    QTest::newRow("listing excluded") << 2 << false << 0
                                      << QStringList{"Message: This Customer has 'Include in Printing' set to False"};
    QTest::newRow("prospect excluded") << 4 << false << 0
                                       << QStringList{"Message: This Prospect has 'Include in Printing' set to False"};
    QTest::newRow("sold excluded") << 6 << false << 0
                                   << QStringList{"Message: This Customer has 'Include in Printing' set to False"};
    QTest::newRow("unknown mode") << 9 << true << 0 << none;
}

// The record on screen only, without asking; the record itself is not changed.
void tst_letter::currentrecord()
{
    QFETCH(int, mode);
    QFETCH(bool, included);
    QFETCH(int, jobs);
    QFETCH(QStringList, said);
    ProgramFolder folder;
    // Modes map to kinds two by two: 2→1, 4→2, 6→3. The unknown mode 9 gives 5, which is clamped
    // to 3, so it runs on sold records.
    const int kind = std::clamp((mode + 1) / 2, 1, 3);
    addperson(folder, kind, 1, QStringLiteral("Ann"), true);
    // Only Bob, the record put on screen, depends on the row's included flag. Ann is always
    // included, and a letter to her would show the wrong record was used.
    addperson(folder, kind, 2, QStringLiteral("Bob"), included);
    shownrecord(kind, 2);
    // The last-contact date is read before printing, so the test can check the print leaves it
    // unchanged.
    const QVariant contacted = storedfield(folder, kind, 2, QStringLiteral("datelastcontact"));
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    letter &w = loadedletter(folder, writetemplate(folder, QStringLiteral("t.rtf")));
    state().lettermode = static_cast<quint8>(mode);
    folder.dialogs().reset();
    w.Command2->click();
    QCOMPARE(folder.dialogs().texts(), said);
    QCOMPARE(recording->jobs, jobs);
    // Printing to one record writes nothing back to it: contact history and last-contact date keep
    // their stored values.
    QCOMPARE(storedfield(folder, kind, 2, QStringLiteral("contacthistory")).toString(), QStringLiteral("old"));
    QCOMPARE(storedfield(folder, kind, 2, QStringLiteral("datelastcontact")), contacted);
}

void tst_letter::recordonscreen_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("letterto"); // the last name on the letter; empty: no job
    QTest::addColumn<QString>("said");
    const struct {
        int kind;
        const char *window, *noun;
    } kinds[] = {{1, "listing", "listing"}, {2, "prospect", "prospect"}, {3, "sold", "customer"}};
    for (const auto &k : kinds) {
        // Builds a box text by putting the window name and the noun into the %1 and %2 of a
        // reason.
        const auto box = [&k](const char *why) {
            return QStringLiteral("Message: No letter was printed: ")
                   + QString::fromLatin1(why).arg(QString::fromLatin1(k.window), QString::fromLatin1(k.noun));
        };
        const QString list = box("the %1 window shows its list, not a stored %2 to write to.");
        const QString created = box("the %1 window shows a new %2, which is stored only when it is closed.");
        // Each row is named "window, step", for example "sold, quick search".
        const auto row = [&k](const char *step) -> QTestData & {
            return QTest::addRow("%s, %s", k.window, step) << k.kind << QString::fromLatin1(step);
        };
        // Record 1 is on screen when the letter window opens. Next moves to record 2, and Last
        // followed by Previous also ends on record 2.
        row("Next") << QStringLiteral("Buyer2") << QString();
        row("Last, then Previous") << QStringLiteral("Buyer2") << QString();
        row("New, name typed") << QString() << created;
        row("Close, then grid") << QString() << list;
        row("quick search") << QString() << list;
        row("search window's Search, New on screen") << QString() << created;
        row("record deleted") << QString() << box("the %1 window shows a %2 that is no longer stored.");
        row("window closed") << QString() << box("the %1 window is not open, so it shows no %2 to write to.");
    }
}

// A letter window opened for the record on screen writes to the record the record window shows, following
// Next and Previous, whatever the window's list holds meanwhile. Where the window shows no stored record
// (its list, a new record not closed yet, a record gone, or no window at all) one box says why, and there
// is no job: never a letter to a blank new record, never silence.
void tst_letter::recordonscreen()
{
    QFETCH(int, kind);
    QFETCH(QString, step);
    QFETCH(QString, letterto);
    QFETCH(QString, said);
    ProgramFolder folder;
    // Each kind gets its own main date, with days 1 to 3 by id. Index 0 is never used, because
    // kinds start at 1.
    const char *maindate[] = {"", "datelisted", "dateacquired", "datesold"};
    for (int id = 1; id <= 3; ++id) {
        QVariantMap fields{{"id", id},
                           {"first", "Ann"},
                           {"last", QStringLiteral("Buyer%1").arg(id)},
                           {"city", "Town"},
                           {"includeinprinting", 1},
                           {maindate[kind], QStringLiteral("2025-01-0%1").arg(id)},
                           {"datelastcontact", "2025-01-01"}};
        if (kind == 2) {
            // Every prospect search finds a hot prospect of both types.
            fields.insert("interestlevel", "Hot (In Market Now)");
            fields.insert("prospecttype0", 1);
            fields.insert("prospecttype1", 1);
        }
        addrecord(folder, kind, fields);
    }
    RecordWindow &w = recordwindow(kind);
    w.show();
    const char *allview[] = {"", "m_alllistings", "m_allprospects", "m_allcustomers"};
    // The all-records view is opened, row 1 is shown in record mode, and then the window's own
    // Print Letter(s) opens the letter window in record mode.
    keldo::test::trigger(w, QString::fromLatin1(allview[kind]));
    keldo::test::openrow(w, 1);
    keldo::test::trigger(w, kind == 1 ? QStringLiteral("m_printletter") : QStringLiteral("m_printletters"));
    QCOMPARE(state().lettermode, quint8(2 * kind));
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("shown.pdf"));
    setprinterbackend(pdfbackend(pdf));
    letter &l = loadedletter(folder, writetemplate(folder, QStringLiteral("t.rtf")));
    // The prospect window's New is named here; the other windows take theirs from their setup.
    const QString newitem = kind == 2 ? QStringLiteral("m_newprospect") : w.setup().newitem;
    // New is offered in grid mode: the record is closed first.
    const auto newrecord = [&] {
        keldo::test::click(w, w.setup().closebutton);
        keldo::test::trigger(w, newitem);
        // A name is typed so the new record is not blank, yet it is still unsaved when Print is
        // clicked.
        keldo::test::setboxes(w, {QStringLiteral("first=Zed"), QStringLiteral("last=Newman")});
        QVERIFY(w.isnewrecordshown());
    };

    if (step == QLatin1String("Next")) {
        // By the steps' names, navigation buttons 2, 3 and 1 act as Next, Last and Previous.
        keldo::test::click(w, w.setup().navbuttons[2]);
    } else if (step == QLatin1String("Last, then Previous")) {
        keldo::test::click(w, w.setup().navbuttons[3]);
        keldo::test::click(w, w.setup().navbuttons[1]);
    } else if (step == QLatin1String("New, name typed")) {
        newrecord();
    } else if (step == QLatin1String("Close, then grid")) {
        keldo::test::click(w, w.setup().closebutton);
        QVERIFY(w.gridmode());
    } else if (step == QLatin1String("quick search")) {
        keldo::test::click(w, w.setup().closebutton);
        // The quick search in grid mode narrows the list to Buyer3 only, leaving no stored record
        // shown.
        qobject_cast<QLineEdit *>(w.control(QStringLiteral("sname")))->setText(QStringLiteral("Buyer3"));
        const char *searchbutton[] = {"", "Command11", "Command10", "Command4"};
        // Each kind's window has its own quick-search button, indexed by kind like maindate.
        keldo::test::click(w, QString::fromLatin1(searchbutton[kind]));
        QCOMPARE(keldo::test::recordnumbers(w), QList<int>{3});
    } else if (step == QLatin1String("search window's Search, New on screen")) {
        newrecord();
        if (kind == 1) {
            form<listingsearch>().Command9_Click();
        } else if (kind == 2) {
            form<prospectsearch>().Command1_Click();
        } else {
            // The sold window has no search window of its own: its search's result, as the others show theirs.
            QVERIFY(keldo::test::showsearchresultin(w, View(RecordStore(kind).view())));
        }
        // The search result is shown in record mode on record 1 while the new record is still
        // unsaved on screen.
        QVERIFY(!w.gridmode());
        QVERIFY(keldo::test::recordnumbers(w).contains(1));
    } else if (step == QLatin1String("record deleted")) {
        // The record is deleted straight from the table, so the window still shows record 1 though
        // it is no longer stored.
        folder.sql(keldo::test::recordfile(kind), R"(DELETE FROM "table" WHERE id = 1)");
    } else if (step == QLatin1String("window closed")) {
        w.close();
        // The window is freed, so no record window of the kind exists when Print is clicked.
        keldo::test::flushdeletes();
    }
    folder.dialogs().reset();
    l.Command2->click();

    // Printed rows show no box at all, and refused rows show exactly the one reason.
    QCOMPARE(folder.dialogs().texts(), said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(QFile::exists(pdf), !letterto.isEmpty());
    if (!letterto.isEmpty()) {
        const QString text = pdftext(pdf);
        // The letter must name the record the window shows now, for example "Dear Ann Buyer2,",
        // not the one shown when the letter window opened.
        QVERIFY2(text.contains(QStringLiteral("Dear Ann ") + letterto + u','), qPrintable(text));
    }
}

// The letter on paper holds the merged values, a bold value stays bold text, and the box shows the
// template again afterwards.
void tst_letter::printedletterreadsback()
{
    ProgramFolder folder;
    // The values hold a leading blank, braces and a backslash, which the merge must trim or escape
    // so they print as typed. " José" prints as "José".
    addrecord(folder, 2,
              {{QStringLiteral("id"), 8},
               {QStringLiteral("first"), QStringLiteral(" José")},
               {QStringLiteral("last"), QStringLiteral("Brace{}")},
               {QStringLiteral("address"), QStringLiteral("5 Main \\ Rear")},
               {QStringLiteral("includeinprinting"), 1}});
    shownrecord(2, 8);
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("one.pdf"));
    setprinterbackend(pdfbackend(pdf));
    letter &w = loadedletter(folder, writetemplate(folder, QStringLiteral("t.rtf")));
    w.ps->setPlainText(QStringLiteral("First line\nSecond line"));
    state().lettermode = 4;
    w.Command2->click();
    const QString text = pdftext(pdf);
    QVERIFY2(text.contains(QStringLiteral("Dear José Brace{},")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("5 Main \\ Rear")), qPrintable(text));
    // The two-line P.S. reaches the paper as two lines.
    QVERIFY2(text.contains(QStringLiteral("P.S. First line\nSecond line")), qPrintable(text));
    // The merge is done on a copy: the box goes back to showing the raw template with its tags.
    QVERIFY(w.rtf1->text().startsWith(QStringLiteral("Dear <firstname> <lastname>,")));
}

void tst_letter::margins_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("twips");
    // Inches become twips at 1440 to the inch: 0.75 gives 1080, and the leading 1.5 of "1.5 in"
    // gives 2160. "wide" and empty give 0, and 0.0003 gives 0.432, which rounds to 0.
    QTest::newRow("three quarters") << "0.75" << 1080.0;
    QTest::newRow("no number") << "wide" << 0.0;
    QTest::newRow("leading number") << "1.5 in" << 2160.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("rounded to a twip") << "0.0003" << 0.0;
}

void tst_letter::margins()
{
    QFETCH(QString, typed);
    QFETCH(double, twips);
    // The typed text is used for both left and top; right is "1", which gives 1440.
    const LetterMargins m = margintwips(typed, typed, QStringLiteral("1"), QStringLiteral("1"));
    QCOMPARE(m.left, twips);
    QCOMPARE(m.right, 1440.0);
    if (typed != QLatin1String("0.0003"))
        QCOMPARE(m.top, twips);
    else
        QVERIFY(m.top > 0); // only the left one is rounded
}

// Margins that leave nothing of the page print nothing and say so.
void tst_letter::nomarginroom()
{
    ProgramFolder folder;
    addperson(folder, 1, 1, QStringLiteral("Ann"), true);
    openlist(1);
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    letter &w = loadedletter(folder, writetemplate(folder, QStringLiteral("t.rtf")));
    // Five inches left and four right, nine in all, leave no printable width, so the job is
    // refused before it starts.
    w.left_margin->setText(QStringLiteral("5"));
    w.right_margin->setText(QStringLiteral("4"));
    state().lettermode = 2;
    folder.dialogs().reset();
    w.Command2->click();
    QCOMPARE(recording->jobs, 0);
    // With the recorder cleared, one Error box is the only dialog.
    QCOMPARE(folder.dialogs().calls.size(), 1);
    QCOMPARE(folder.dialogs().calls.first().title, QStringLiteral("Error"));
}

// A job that fails stops a whole-list print at once, with one report.
void tst_letter::failedjobstops()
{
    ProgramFolder folder;
    addperson(folder, 1, 1, QStringLiteral("Ann"), true);
    addperson(folder, 1, 2, QStringLiteral("Bob"), true);
    openlist(1);
    RecordingBackend *recording = keldo::test::installrecordingprinter();
    letter &w = loadedletter(folder, writetemplate(folder, QStringLiteral("t.rtf")));
    // The first job fails with this reason, so the second listing is never tried and no job is
    // counted.
    recording->failnextjob = QStringLiteral("Out of paper");
    state().lettermode = 1;
    folder.dialogs().reset();
    w.Command2->click();
    QCOMPARE(recording->jobs, 0);
    QCOMPARE(folder.dialogs().calls.size(), 2); // the question and the failure
    QVERIFY(folder.dialogs().calls.last().text.contains(QStringLiteral("Out of paper")));
}

// Opened for a listing, then again for a prospect while still open: the template stays loaded and
// the prospect is printed.
void tst_letter::reopenedkeepstemplate()
{
    ProgramFolder folder;
    addperson(folder, 1, 1, QStringLiteral("Lister"), true);
    addperson(folder, 2, 1, QStringLiteral("Prospector"), true);
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("p.pdf"));
    setprinterbackend(pdfbackend(pdf));
    shownrecord(1, 1);
    // The first hand-off opens the letter window for the listing, and the template is loaded into
    // it afterwards.
    handoffletters(1, true, QStringLiteral("No Active Listings"));
    letter &w = loadedletter(folder, writetemplate(folder, QStringLiteral("t.rtf")));
    shownrecord(2, 1);
    QVERIFY(handoffletters(2, true, QStringLiteral("No Active Prospects")));
    // The second hand-off reuses the open window instead of making a new one, which is why the
    // template is still loaded.
    QCOMPARE(&form<letter>(), &w);
    QVERIFY(w.Command2->isEnabled());
    w.Command2->click();
    QVERIFY(pdftext(pdf).contains(QStringLiteral("Dear Prospector Lee")));
}

// The listing window's Print Letter(s): the whole view from the grid, the listing on screen from
// the record, and nothing but the message on an empty view.
void tst_letter::listinghandoff()
{
    ProgramFolder folder;
    listings &empty = form<listings>();
    // The mode is reset to 0 so the test can see that an empty view leaves it alone.
    state().lettermode = 0;
    empty.action(QStringLiteral("m_printletter"))->trigger();
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: No Active Listings")});
    QCOMPARE(state().lettermode, quint8(0));
    QVERIFY(!loadedform<letter>());
    // The window is closed so the next form<listings>() opens on the two added listings.
    unloadform<listings>();

    addperson(folder, 1, 1, QStringLiteral("Ann"), true, QStringLiteral("2025-01-01"));
    addperson(folder, 1, 2, QStringLiteral("Bob"), true, QStringLiteral("2025-02-01"));
    listings &w = form<listings>();
    w.action(QStringLiteral("m_printletter"))->trigger();
    QCOMPARE(state().lettermode, quint8(1));
    QVERIFY(loadedform<letter>() && loadedform<letter>()->isVisible());

    // Record mode saves the listing first: an edit typed there is what the letter prints.
    w.grid().clickrow(2);
    w.settext(QStringLiteral("first"), QStringLiteral("Robert"));
    w.action(QStringLiteral("m_printletter"))->trigger();
    QCOMPARE(state().lettermode, quint8(2));
    QCOMPARE(storedfield(folder, 1, 2, QStringLiteral("first")).toString(), QStringLiteral("Robert"));
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("l.pdf"));
    setprinterbackend(pdfbackend(pdf));
    letter &l = loadedletter(folder, writetemplate(folder, QStringLiteral("t.rtf")));
    l.Command2->click();
    QVERIFY(pdftext(pdf).contains(QStringLiteral("Dear Robert Lee")));
}

void tst_letter::handoffbykind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("empty");
    QTest::newRow("prospects") << 2 << "No Active Prospects";
    QTest::newRow("sold customers") << 3 << "No Active Customers";
}

// The one hand-off the prospect and sold windows call: their own empty-view text, their own modes.
void tst_letter::handoffbykind()
{
    QFETCH(int, kind);
    QFETCH(QString, empty);
    ProgramFolder folder;
    openlist(kind);
    // On an empty list, grid mode shows the kind's message, returns false and leaves the mode at
    // 0. Record mode returns true and sets 2k anyway.
    QVERIFY(!handoffletters(kind, false, empty));
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: ") + empty});
    QCOMPARE(state().lettermode, quint8(0));
    QVERIFY(handoffletters(kind, true, empty));
    QCOMPARE(state().lettermode, quint8(2 * kind));
    addperson(folder, kind, 1, QStringLiteral("Ann"), true);
    // The list is opened again so it holds the added record; grid mode then gives mode 2k−1.
    openlist(kind);
    QVERIFY(handoffletters(kind, false, empty));
    QCOMPARE(state().lettermode, quint8(2 * kind - 1));
}

// The prospect and sold windows' Print Letter(s) reach the same hand-off with their own texts.
void tst_letter::windowhandoffs()
{
    ProgramFolder folder;
    // Neither window has records, so each shows only its own empty-view message.
    form<prospect>().action(QStringLiteral("m_printletters"))->trigger();
    form<sold>().action(QStringLiteral("m_printletters"))->trigger();
    QCOMPARE(folder.dialogs().texts(), (QStringList{QStringLiteral("Message: No Active Prospects"),
                                                    QStringLiteral("Message: No Active Customers")}));
    QVERIFY(!loadedform<letter>());
}

void tst_letter::failedcheckstillhandsoff_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("recorddate");
    QTest::newRow("prospect") << 2 << "dateacquired";
    QTest::newRow("sold customer") << 3 << "datesold";
}

// Print Letter(s) in record mode with a date the check refuses: the message is shown, nothing is
// saved, and the letter window still opens on the record as last stored.
void tst_letter::failedcheckstillhandsoff()
{
    QFETCH(int, kind);
    QFETCH(QString, recorddate);
    ProgramFolder folder;
    addrecord(folder, kind,
              {{QStringLiteral("id"), 1},
               {QStringLiteral("first"), QStringLiteral("Ann")},
               {QStringLiteral("last"), QStringLiteral("Lee")},
               {QStringLiteral("includeinprinting"), 1},
               {recorddate, QStringLiteral("2025-01-01")},
               {QStringLiteral("datelastcontact"), QStringLiteral("2025-01-02")}});
    // The cast gives both branches of the conditional the same type.
    RecordWindow &w = kind == 2 ? static_cast<RecordWindow &>(form<prospect>()) : form<sold>();
    QVERIFY(w.showrecordbyid(1));
    QVERIFY(!w.gridmode());
    w.settext(QStringLiteral("first"), QStringLiteral("Robert"));
    // Month 13 and day 45 fail the window's check, so the record is not saved, and the edited
    // first name is lost with it.
    w.settext(QStringLiteral("birthday"), QStringLiteral("13/45/2024"));
    folder.dialogs().reset();
    w.action(QStringLiteral("m_printletters"))->trigger();
    QCOMPARE(folder.dialogs().texts().size(), 1);
    QVERIFY2(folder.dialogs().texts().first().contains(QStringLiteral("Invalid Buyer Birthday")),
             qPrintable(folder.dialogs().texts().first()));
    // The failed check still sets the record mode and opens the letter window.
    QCOMPARE(state().lettermode, quint8(2 * kind));
    QVERIFY(loadedform<letter>() && loadedform<letter>()->isVisible());
    QCOMPARE(storedfield(folder, kind, 1, QStringLiteral("first")).toString(), QStringLiteral("Ann"));
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("f.pdf"));
    setprinterbackend(pdfbackend(pdf));
    letter &l = loadedletter(folder, writetemplate(folder, QStringLiteral("t.rtf")));
    l.Command2->click();
    // The letter prints the stored "Ann", not the unsaved "Robert".
    QVERIFY(pdftext(pdf).contains(QStringLiteral("Dear Ann Lee")));
}

// The templates shipped for a new user: rich text as our writer writes it, every tag merged.
void tst_letter::sampletemplates()
{
    ProgramFolder folder;
    // A new ProgramFolder already holds the shipped templates in its letters folder.
    const QDir letters(QDir(folder.path()).filePath(QStringLiteral("letters")));
    const QStringList names = letters.entryList(QDir::Files);
    QVERIFY2(names.size() >= 3, qPrintable(names.join(u',')));
    QSqlRecord record;
    // Each field holds "X" followed by its own name, for example "Xcity".
    for (const char *field : {"first", "last", "co_first", "co_last", "address", "city", "state", "zip"}) {
        QSqlField f(QLatin1StringView(field), QMetaType(QMetaType::QString));
        f.setValue(QStringLiteral("X") + QLatin1StringView(field));
        record.append(f);
    }
    // co_last is made equal to last, so the both-names tag merges to "Xfirst & Xco_first".
    record.setValue(QStringLiteral("co_last"), QStringLiteral("Xlast"));
    for (const QString &name : names) {
        RichTextBox box;
        QString error;
        QVERIFY2(loadtemplate(box, letters.filePath(name), &error), qPrintable(error));
        QFile file(letters.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Loading and reading back as rich text must give the file's bytes unchanged, read as
        // Latin-1.
        QCOMPARE(box.textrtf(), QString::fromLatin1(file.readAll()));
        box.settextrtf(mergeletter(box.textrtf(), record, TagOrder::Listing, QString()));
        const QString text = box.text();
        QVERIFY2(text.contains(QStringLiteral("Dear Xfirst & Xco_first,")), qPrintable(name));
        // No '<' in the merged text means every tag in the template was replaced.
        QVERIFY2(!text.contains(u'<'), qPrintable(text));
    }
}

// The window as the agent sees it, for a look at its layout.
void tst_letter::picture()
{
    ProgramFolder folder;
    // The shipped Thank You template is shown with a P.S., and the picture is saved as letter.png
    // in the temporary folder.
    letter &w = loadedletter(folder, QDir(folder.path()).filePath(QStringLiteral("letters/Thank You.rtf")));
    w.ps->setPlainText(QStringLiteral("See you at the open house on Sunday."));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(QDir::temp().filePath(QStringLiteral("letter.png"))));
}

QTEST_MAIN(tst_letter)
#include "tst_letter.moc"
