// The prospect window: what differs from the listing window (the component's shared behaviour is
// tested on its own): the first load, the record's conversions, the checks, New's defaults, the
// reminders of Close, the hand-offs' texts and the ways of leaving.
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/ui/windowservices.h"
#include "correspondence/labels.h"
#include "office/form1.h"
#include "prospects/prospect.h"
#include "prospects/prospectrec.h"
#include "prospects/prospectreminders.h"
#include "scheduling/generalmessage.h"
#include "scheduling/generalmessagecreate.h"
#include "support/datereadings.h"
#include "support/messagefixture.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordwindowkit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace keldo;
using namespace keldo::test;

namespace {

// File name of the prospects' database, passed to folder.sql when a test changes or deletes rows
// directly, without the window.
const QString prospectdb = QStringLiteral("prospect.mdb");

// Writes one prospect row straight into the store through test::addrecord with the prospect kind.
// Tests use it before the window is made, or afterwards when they set up a state that the window
// has not seen.
void addprospect(const ProgramFolder &folder, const QVariantMap &fields)
{
    test::addrecord(folder, customerkind::prospect, fields);
}

// Builds the field map for the common case. The fixed keys are inserted after `more` is copied, so
// QVariantMap::insert replaces any id, name, date or level that `more` also carries.
void addprospect(const ProgramFolder &folder, int id, const QString &first, const QString &last,
                 const QString &dateacquired, const QString &interest, const QVariantMap &more = {})
{
    QVariantMap fields = more;
    fields.insert(QStringLiteral("id"), id);
    fields.insert(QStringLiteral("first"), first);
    fields.insert(QStringLiteral("last"), last);
    fields.insert(QStringLiteral("dateacquired"), dateacquired);
    // Date Last Contact is a required date (see the "last contact required" validation row), so it
    // is filled with the acquired date; a prospect added here then passes the check when a test
    // saves it.
    fields.insert(QStringLiteral("datelastcontact"), dateacquired);
    fields.insert(QStringLiteral("interestlevel"), interest);
    addprospect(folder, fields);
}

// Reads one column of one stored prospect. Tests compare what a save actually wrote with this, not
// with what the boxes show.
QVariant stored(const ProgramFolder &folder, int id, const QString &field)
{
    return test::storedfield(folder, customerkind::prospect, id, field);
}

// The first item of the interest-level list, and the level New shows. The first load's filter
// finds this text, and also typed levels that merely contain "hot".
const QString hot = QStringLiteral("Hot (In Market Now)");

// Four prospects: three hot ones out of their acquired order, one warm.
void fourprospects(const ProgramFolder &folder)
{
    // Ids 7 and 5 share 2025-03-01, so the first load's order falls back to last name: Adams (5)
    // before Smith (7). Carl (3) comes first with 2025-01-15. His "very hot buyer" is no item of
    // the list but still counts as hot. Eve (9) is warm and never appears in the first load.
    addprospect(folder, 7, QStringLiteral("Ann"), QStringLiteral("Smith"), QStringLiteral("2025-03-01"), hot);
    addprospect(folder, 3, QStringLiteral("Carl"), QStringLiteral("Brown"), QStringLiteral("2025-01-15"),
                QStringLiteral("very hot buyer"));
    addprospect(folder, 5, QStringLiteral("Dora"), QStringLiteral("Adams"), QStringLiteral("2025-03-01"), hot);
    addprospect(folder, 9, QStringLiteral("Eve"), QStringLiteral("Young"), QStringLiteral("2024-12-01"),
                QStringLiteral("Warm (In Market Soon)"));
}

// The prospect window shows its ids with a leading blank.
void openprospect(prospect &w, int id)
{
    // openrow switches to the record; the check then pins the id box's form. Id 7, for example, is
    // shown as " 7".
    openrow(w, id);
    QCOMPARE(w.text(QStringLiteral("id")), u' ' + QString::number(id));
}

// The birthday preferences, in the row New reloads.
void setbirthdayprefs(const ProgramFolder &folder, int schedule, const QString &years)
{
    // Written both to the preference row, which New reloads, and to the in-memory prefs, so the
    // window sees the same schedule and years whichever of the two it reads.
    folder.sql(QStringLiteral("database.mdb"),
               QStringLiteral("UPDATE preference_table SET p_bdayschedule = ?, p_bday = ?"), {schedule, years});
    state().prefs.p_bdayschedule = schedule;
    state().prefs.p_bday = years;
}

// One stored message row, cut down to what the reminder tests compare.
struct Reminder {
    int type;
    qint64 customer;
    QString date;
    QString time;
    QString text;
};

// A row that is already flagged or carries a letter path is turned into a placeholder of type -1.
// Any test that requires type 2, or compares dates, then fails on it, and the text says why.
QList<Reminder> reminders()
{
    QList<Reminder> rows;
    for (const test::StoredMessage &m : readmessages()) {
        if (m.flag != 0 || !m.letterpath.isEmpty())
            rows.append({-1, 0, {}, {}, QStringLiteral("seen or with a letter path")});
        else
            rows.append({m.type, m.customer, m.date, m.time, m.text});
    }
    return rows;
}

// "date time" of each stored reminder, in the order written.
QStringList reminderdays()
{
    // Each entry has the form "2025-05-01 08:00", in the order the rows were read back.
    QStringList days;
    for (const Reminder &r : reminders())
        days << r.date + u' ' + r.time;
    return days;
}

} // namespace

// Each slot makes its own ProgramFolder, so no rows or windows carry over from one test to the
// next.
class tst_prospect : public QObject {
    Q_OBJECT
private slots:
    // Runs flushdeletes after every test. Windows unloaded during a test are therefore gone before
    // the next test asks form<> for a window.
    void cleanup() { flushdeletes(); }
    void firstloadshowshotprospects();
    void layoutandnames();
    void modeswitchsetstheelements();
    void fieldconversions_data();
    void fieldconversions();
    void datereadings_data();
    void datereadings();
    void timeofdaysurvivesshowandsave();
    void featuresandtypes();
    void idandemptynumbers();
    void nameline_data();
    void nameline();
    void clearformemptieseverybox();
    void validation_data();
    void validation();
    void savemessageonlywhensaved();
    void newprospectdefaults();
    void closereminders_data();
    void closereminders();
    void failedcheckatcloseschedulesnothing();
    void reminderofdeletednewprospectnotscheduled();
    void summary_data();
    void summary();
    void schedulemessageandletter();
    void printlabels();
    void viewprospect_data();
    void viewprospect();
    void leaving_data();
    void leaving();
    void mainwindowbuttonopensit();
    void renders();
};

// The first load shows the hot prospects only once; later loads run whatever view the window was
// left on.
void tst_prospect::firstloadshowshotprospects()
{
    ProgramFolder folder;
    fourprospects(folder);
    // The flag is set before the window exists and is cleared by building it. The hot query
    // therefore belongs to the first form<prospect>() call only.
    QVERIFY(state().prospect_firstload);
    prospect &w = form<prospect>();
    QCOMPARE(w.objectName(), QStringLiteral("prospect"));
    QVERIFY(!state().prospect_firstload);
    QCOMPARE(w.windowTitle(), QStringLiteral("Prospects"));
    QVERIFY(w.gridmode());
    // Hot prospects only, typed levels holding "hot" too, by date acquired, last, first.
    QCOMPARE(gridids(w), (QStringList{"3", "5", "7"}));
    // Seven columns. Column 0 has no header and a width of 1; every column is left-aligned and
    // vertically centred.
    const FlexGrid &g = w.grid();
    QCOMPARE(g.cols(), 7);
    const QStringList headers{QString(), "Name", "Address", "City", "Phone #", "Date Acquired", "Interest Level"};
    const QList<int> widths{1, 3000, 3000, 2000, 1500, 1500, 2000};
    for (int c = 0; c < 7; ++c) {
        QCOMPARE(g.textmatrix(0, c), headers[c]);
        QCOMPARE(g.colwidth(c), widths[c]);
        QCOMPARE(g.colalignment(c), Qt::AlignLeft | Qt::AlignVCenter);
    }
    QCOMPARE(g.textmatrix(1, 1), QStringLiteral("Carl Brown"));
    // The stored "2025-01-15" is shown month first, without leading zeros.
    QCOMPARE(g.textmatrix(1, 5), QStringLiteral("1/15/2025"));
    QCOMPARE(g.textmatrix(1, 6), QStringLiteral("very hot buyer"));

    // A later load runs the view it was left on, not the hot prospects again.
    state().prospect_sql = View{QStringLiteral("SELECT * FROM \"table\" WHERE id = ?"), {9}};
    // The unload and flushdeletes together end the old window, so the next form<prospect>() builds
    // a new one and loads again.
    w.unload();
    flushdeletes();
    prospect &again = form<prospect>();
    QCOMPARE(gridids(again), QStringList{"9"});
}

void tst_prospect::layoutandnames()
{
    // The feature captions are read when the window is built, so the preferences are changed
    // before form<prospect>(). Entry 3 ("  Sauna ") must appear trimmed, and every other entry
    // unchanged.
    ProgramFolder folder;
    // The feature captions come from the preferences' file, trimmed.
    QStringList features = state().features;
    features[3] = QStringLiteral("  Sauna ");
    state().features = features;
    prospect &w = form<prospect>();
    for (int i = 0; i < prospectrec::featurecount; ++i) {
        auto *box = qobject_cast<QCheckBox *>(w.box(prospectrec::featurebox(i)));
        QVERIFY(box);
        QCOMPARE(box->text(), i == 3 ? QStringLiteral("Sauna") : features[i]);
    }
    QCOMPARE(qobject_cast<QCheckBox *>(w.box(prospectrec::typebox(0)))->text(), QStringLiteral("Listing Prospect"));
    QCOMPARE(qobject_cast<QCheckBox *>(w.box(prospectrec::typebox(1)))->text(), QStringLiteral("Buying Prospect"));
    // The buttons' captions, looked up by their object names.
    const QList<std::pair<const char *, const char *>> captions{{"Command5", "&Close Prospect"},
                                                                {"Command6", "|<"},
                                                                {"Command7", "<"},
                                                                {"Command8", ">"},
                                                                {"Command9", ">|"},
                                                                {"Command10", "Search"},
                                                                {"Command11", "EXIT"},
                                                                {"Command1", "D"},
                                                                {"Command2", "D"},
                                                                {"Command3", "D"},
                                                                {"Command4", "D"},
                                                                {"Command36", "D"},
                                                                {"Command37", "D"}};
    for (const auto &[name, caption] : captions)
        QCOMPARE(w.button(QString::fromLatin1(name))->text(), QString::fromLatin1(caption));
    const QList<std::pair<const char *, const char *>> frames{{"f_customerlist", "Prospects"},
                                                              {"f_customerinfo", "Personal Information"},
                                                              {"Frame2", "Customer"},
                                                              {"Frame3", "Notes"},
                                                              {"f_homedesired", "Home Information or Home Desired"},
                                                              {"Frame5", "Prospect Particulars"},
                                                              {"Frame8", "Prospect Type"},
                                                              {"Frame6", "Contact Information"},
                                                              {"Frame10", "Quick Search"}};
    for (const auto &[name, caption] : frames)
        QCOMPARE(qobject_cast<QGroupBox *>(w.control(QString::fromLatin1(name)))->title(),
                 QString::fromLatin1(caption));
    const QList<std::pair<const char *, const char *>> items{{"m_newprospect", "New Prospect"},
                                                             {"m_searchprospect", "&Search for Prospect"},
                                                             {"m_deleteprospect", "&Delete Prospect"},
                                                             {"m_saveprospect", "&Save Prospect"},
                                                             {"m_import", "Import Prospects"},
                                                             {"m_exit", "E&xit"},
                                                             {"m_printletters", "Print Letter(s)"},
                                                             {"m_printprospect", "Print Prospect"},
                                                             {"m_printlist", "Print List"},
                                                             {"m_printlabels", "Print Labels"},
                                                             {"m_birthdays", "Birthdays"},
                                                             {"m_prospectstocontact", "Prospects to Contact"},
                                                             {"m_allprospects", "All Prospects"},
                                                             {"m_appointment", "Set Appointment"},
                                                             {"m_schmes", "Schedule Message Reminder"},
                                                             {"m_schlet", "Schedule Letter"}};
    for (const auto &[name, caption] : items)
        QCOMPARE(w.action(QString::fromLatin1(name))->text(), QString::fromLatin1(caption));
    // The interest levels, with nothing chosen.
    auto *interest = qobject_cast<QComboBox *>(w.box(QStringLiteral("interestlevel")));
    // Exactly three levels in a fixed order. The current text is empty, so nothing is chosen until
    // a record or New fills it.
    QCOMPARE(interest->count(), 3);
    QCOMPARE(interest->itemText(0), hot);
    QCOMPARE(interest->itemText(1), QStringLiteral("Warm (In Market Soon)"));
    QCOMPARE(interest->itemText(2), QStringLiteral("Cold (In Market in Future)"));
    QCOMPARE(interest->currentText(), QString());
    QVERIFY(qobject_cast<QComboBox *>(w.box(QStringLiteral("prospectsource")))->count() > 0);
}

void tst_prospect::modeswitchsetstheelements()
{
    // The window must be shown: isVisible is false for every child of a hidden window, which would
    // make the record-mode check below fail.
    ProgramFolder folder;
    fourprospects(folder);
    prospect &w = form<prospect>();
    w.show();
    const ModeNames names{{"Command11", "Frame10", "f_customerlist"},
                          {"Command5", "Command6", "Command7", "Command8", "Command9"},
                          {"m_newprospect", "m_searchprospect", "m_import", "m_exit", "m_printlist", "m_printlabels"},
                          {"m_deleteprospect", "m_saveprospect", "m_printprospect", "m_appointment"},
                          {"m_printletters", "m_birthdays", "m_schmes", "m_schlet"},
                          "Command5"};
    // checkmodes switches between grid and record mode with the named controls. The lambda adds
    // the one check that is particular to this window: the next-contact date box is visible in
    // record mode.
    checkmodes(w, names, 3, [&w](bool grid) {
        // The next-contact date is on show in the prospect window.
        if (!grid)
            QVERIFY(w.box(QStringLiteral("datenextcontact"))->isVisible());
    });
}

// Each row types into one box, saves, then compares the stored value and the text shown after a
// reload. Order matters in the cut rows. First name: 10 blanks + 45 A is 55 characters, cut to 50
// leaves 10 blanks + 40 A, and trimming leaves 40 A. Business name: trimming first leaves 45 B,
// which is under the limit and kept whole.
void tst_prospect::fieldconversions_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("expected"); // stored; an invalid QVariant for no value
    QTest::addColumn<QString>("shown");     // after the prospect is shown again

    QTest::newRow("state cut to 2") << "state"
                                    << "Ohio" << QVariant("Oh") << "Oh";
    QTest::newRow("first name cut to 50, then trimmed")
        << "first" << QString(10, u' ') + QString(45, u'A') << QVariant(QString(40, u'A')) << QString(40, u'A');
    QTest::newRow("business name trimmed, then cut")
        << "businessname" << QString(10, u' ') + QString(45, u'B') << QVariant(QString(45, u'B')) << QString(45, u'B');
    QTest::newRow("cities cut to 100") << "cities" << QString(120, u'c') << QVariant(QString(100, u'c'))
                                       << QString(100, u'c');
    QTest::newRow("email cut to 100") << "email" << QString(101, u'e') << QVariant(QString(100, u'e'))
                                      << QString(100, u'e');
    QTest::newRow("phone cut to 20") << "homephone"
                                     << "555-0101 ext 1234567890" << QVariant("555-0101 ext 1234567")
                                     << "555-0101 ext 1234567";
    QTest::newRow("square feet grouped") << "squarefeet"
                                         << "1,500" << QVariant(1500.0) << "1500";
    QTest::newRow("price with dollar and grouping") << "price"
                                                    << "$200,000" << QVariant(200000.0) << "200000";
    // A price that is no number stores 0. Zero is shown as an empty box, while -2 (two rows below)
    // keeps its sign and shows "-2".
    QTest::newRow("price not a number") << "price"
                                        << "call" << QVariant(0.0) << "";
    QTest::newRow("bathrooms 2.5") << "bathrooms"
                                   << "2.5" << QVariant(2.5) << "2.5";
    // A value under one is shown without its leading zero: 0.5 appears as ".5".
    QTest::newRow("acres one half") << "acres"
                                    << "0.5" << QVariant(0.5) << ".5";
    QTest::newRow("empty number stores 0") << "rooms" << QString() << QVariant(0.0) << "";
    QTest::newRow("negative keeps its sign") << "rooms"
                                             << "-2" << QVariant(-2.0) << "-2";
    QTest::newRow("a written-out month is that date") << "dateinmarket"
                                                      << "March 5, 2024" << QVariant("2024-03-05") << "3/5/2024";
    QTest::newRow("a date keeps its time of day")
        << "datenextcontact"
        << "3/5/2024 10:30 AM" << QVariant("2024-03-05 10:30") << "3/5/2024 10:30 AM";
    QTest::newRow("month-first date") << "dateinmarket"
                                      << "3/5/2024" << QVariant("2024-03-05") << "3/5/2024";
    // The only row with an invalid expected value. The test then expects the save to be refused
    // and looks at the conversion itself.
    QTest::newRow("impossible date no value") << "datenextcontact"
                                              << "13/45/2024" << QVariant() << "";
    QTest::newRow("interest level typed") << "interestlevel"
                                          << "Lukewarm " << QVariant("Lukewarm") << "Lukewarm";
    QTest::newRow("contact history keeps line breaks")
        << "contacthistory"
        << "  called\n\nleft word  " << QVariant("called\r\n\r\nleft word") << "called\n\nleft word";
    QTest::newRow("notes in CR LF") << "notes"
                                    << "a\nb" << QVariant("a\r\nb") << "a\nb";
    QTest::newRow("construction typed") << "construction"
                                        << " Log " << QVariant("Log") << "Log";
    QTest::newRow("include in printing off") << "includeinprinting" << QString() << QVariant(0) << "";
}

void tst_prospect::fieldconversions()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);
    QFETCH(QString, shown);
    ProgramFolder folder;
    fourprospects(folder);
    prospect &w = form<prospect>();
    w.show();
    openprospect(w, 3);
    w.settext(box, typed);
    // A date box whose text is no date fails the check, so saveprospect returns false. Every other
    // row must save.
    if (box.startsWith(QLatin1String("date")) && !expected.isValid())
        QVERIFY(!w.saveprospect()); // the check stops a save of a box that is no date
    else
        QVERIFY(w.saveprospect());
    // Nothing was saved, so the stored value is not compared. formtorec shows that the conversion
    // gives no value at all, rather than an empty string or a zero date.
    if (!expected.isValid()) {
        // What the conversion itself gives, written past the check.
        QVERIFY(!w.formtorec().value(box).isValid());
        return;
    }
    // Both halves matter. The stored value proves the conversion, and the reload proves that the
    // stored form reads back to the expected text.
    comparestored(stored(folder, 3, box), expected);
    compareshownagain(w, box, shown);
}

void tst_prospect::datereadings_data()
{
    // The rows, with their text, stored and shown columns, come from the shared date-reading
    // table.
    test::adddatereadingrows();
}

// Every form a date is typed in, through the check and the save of the required Date Acquired box.
void tst_prospect::datereadings()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    ProgramFolder folder;
    fourprospects(folder);
    prospect &w = form<prospect>();
    openprospect(w, 3);
    const QString box = QStringLiteral("dateacquired");
    w.settext(box, text);
    // An empty stored column marks a reading the check rejects. The single error names the box,
    // and the row keeps its earlier 2025-01-15.
    if (stored.isEmpty()) {
        QVERIFY(!w.saveprospect());
        QCOMPARE(folder.dialogs().texts(), QStringList{"Error: Invalid Date Acquired"});
        QCOMPARE(::stored(folder, 3, box).toString(), QStringLiteral("2025-01-15"));
        return;
    }
    QVERIFY(w.saveprospect());
    QCOMPARE(::stored(folder, 3, box).toString(), stored);
    compareshownagain(w, box, shown);
    // Shown, then saved again unchanged: the same value.
    QVERIFY(w.saveprospect());
    QCOMPARE(::stored(folder, 3, box).toString(), stored);
}

// A date stored with its time of day, and a time alone, as another program may have left them.
void tst_prospect::timeofdaysurvivesshowandsave()
{
    ProgramFolder folder;
    fourprospects(folder);
    // Written past the window, as another program may leave them. A full date with a time, and a
    // time on 1899-12-30, which the window shows as the time alone ("2:15 PM").
    folder.sql(prospectdb, QStringLiteral("UPDATE \"table\" SET dateacquired = '2025-03-05 10:30', "
                                          "datenextcontact = '1899-12-30 14:15' WHERE id = 3"));
    prospect &w = form<prospect>();
    // Grid row 0 holds the headers, so a prospect's row is its index in gridids plus one.
    const int row = int(gridids(w).indexOf(QStringLiteral("3"))) + 1;
    QCOMPARE(w.grid().textmatrix(row, 5), QStringLiteral("3/5/2025")); // the grid keeps the short date
    openprospect(w, 3);
    QCOMPARE(w.text(QStringLiteral("dateacquired")), QStringLiteral("3/5/2025 10:30 AM"));
    QCOMPARE(w.text(QStringLiteral("datenextcontact")), QStringLiteral("2:15 PM"));
    // Saving without touching the boxes must write both values back exactly, time of day included.
    QVERIFY(w.saveprospect());
    QCOMPARE(stored(folder, 3, "dateacquired").toString(), QStringLiteral("2025-03-05 10:30"));
    QCOMPARE(stored(folder, 3, "datenextcontact").toString(), QStringLiteral("1899-12-30 14:15"));
}

void tst_prospect::featuresandtypes()
{
    ProgramFolder folder;
    fourprospects(folder);
    prospect &w = form<prospect>();
    openprospect(w, 5);
    // Features 0, 3 and 21 and both prospect types are ticked. The loop below then requires 1 for
    // exactly these three features and 0 for every other one.
    for (int i : {0, 3, 21})
        qobject_cast<QCheckBox *>(w.box(prospectrec::featurebox(i)))->setChecked(true);
    qobject_cast<QCheckBox *>(w.box(prospectrec::typebox(0)))->setChecked(true);
    qobject_cast<QCheckBox *>(w.box(prospectrec::typebox(1)))->setChecked(true);
    QVERIFY(w.saveprospect());
    for (int i = 0; i < prospectrec::featurecount; ++i)
        QCOMPARE(stored(folder, 5, prospectrec::featurefield(i)).toInt(), (i == 0 || i == 3 || i == 21) ? 1 : 0);
    QCOMPARE(stored(folder, 5, "prospecttype0").toInt(), 1);
    QCOMPARE(stored(folder, 5, "prospecttype1").toInt(), 1);
    // The search-only columns are never written.
    QVERIFY(stored(folder, 5, "c_city").isNull());
    QCOMPARE(stored(folder, 5, "c_feature3").toInt(), 0);
    // The row is changed behind the window. rectoform must then show the stored row: feature 3
    // off, 7 on, 21 still on, type 0 off, type 1 on.
    folder.sql(prospectdb, QStringLiteral("UPDATE \"table\" SET feature3 = 0, feature7 = 1, prospecttype0 = 0 WHERE "
                                          "id = 5"));
    w.rectoform();
    QVERIFY(!qobject_cast<QCheckBox *>(w.box(prospectrec::featurebox(3)))->isChecked());
    QVERIFY(qobject_cast<QCheckBox *>(w.box(prospectrec::featurebox(7)))->isChecked());
    QVERIFY(qobject_cast<QCheckBox *>(w.box(prospectrec::featurebox(21)))->isChecked());
    QVERIFY(!qobject_cast<QCheckBox *>(w.box(prospectrec::typebox(0)))->isChecked());
    QVERIFY(qobject_cast<QCheckBox *>(w.box(prospectrec::typebox(1)))->isChecked());
}

void tst_prospect::idandemptynumbers()
{
    // Edge values stored directly: a negative room count, a zero price, no city, and a
    // last-contact date with a time.
    ProgramFolder folder;
    addprospect(folder, QVariantMap{{"id", 12},
                                    {"first", "Ann"},
                                    {"dateacquired", "2025-01-02"},
                                    {"datelastcontact", "2025-01-02 14:30"},
                                    {"interestlevel", hot},
                                    {"rooms", -2.0},
                                    {"price", 0.0}});
    prospect &w = form<prospect>();
    openprospect(w, 12);
    // Zero and missing numbers show as empty boxes, while a negative number shows its sign. A save
    // writes 0, -2 and the time-bearing date back unchanged.
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral(" 12"));
    QCOMPARE(w.text(QStringLiteral("city")), QString());
    QCOMPARE(w.text(QStringLiteral("price")), QString());
    QCOMPARE(w.text(QStringLiteral("rooms")), QStringLiteral("-2"));
    QCOMPARE(w.text(QStringLiteral("datelastcontact")), QStringLiteral("1/2/2025 2:30 PM"));
    QVERIFY(w.saveprospect());
    QCOMPARE(stored(folder, 12, "datelastcontact").toString(), QStringLiteral("2025-01-02 14:30"));
    QCOMPARE(stored(folder, 12, "rooms").toDouble(), -2.0);
    QCOMPARE(stored(folder, 12, "price").toDouble(), 0.0);
    QCOMPARE(stored(folder, 12, "city").toString(), QString());
    QCOMPARE(stored(folder, 12, "id").toInt(), 12);
}

void tst_prospect::nameline_data()
{
    QTest::addColumn<QVariantMap>("names");
    QTest::addColumn<QString>("caption");
    // The caption joins the co-person with " & " only when co_first is there. A co_last alone, as
    // in the third row, leaves just "Ann Lee".
    QTest::newRow("with a co-person") << QVariantMap{{"first", "Ann"},
                                                     {"last", "Lee"},
                                                     {"co_first", "Bob"},
                                                     {"co_last", "Lee"}}
                                      << "Ann Lee & Bob Lee";
    QTest::newRow("alone") << QVariantMap{{"first", "Ann"}, {"last", "Lee"}} << "Ann Lee";
    QTest::newRow("co-last only") << QVariantMap{{"first", "Ann"}, {"last", "Lee"}, {"co_last", "Ray"}} << "Ann Lee";
}

void tst_prospect::nameline()
{
    QFETCH(QVariantMap, names);
    QFETCH(QString, caption);
    ProgramFolder folder;
    names.insert("id", 4);
    names.insert("dateacquired", "2025-01-02");
    names.insert("datelastcontact", "2025-01-02");
    names.insert("interestlevel", hot);
    addprospect(folder, names);
    prospect &w = form<prospect>();
    openprospect(w, 4);
    QCOMPARE(w.windowTitle(), caption);
    // Close Prospect returns to the grid, whose caption is "Prospects" again.
    click(w, "Command5");
    QCOMPARE(w.windowTitle(), QStringLiteral("Prospects"));
}

void tst_prospect::clearformemptieseverybox()
{
    ProgramFolder folder;
    addprospect(
        folder, 4, "Ann", "Lee", "2025-01-02", hot,
        {{"contacthistory", "1/2/2025: called"}, {"feature5", 1}, {"prospecttype1", 1}, {"includeinprinting", 1}});
    prospect &w = form<prospect>();
    openprospect(w, 4);
    // The quick-search box is outside clearform's list. Its text must survive, as must the three
    // items of the interest list, whose text is emptied.
    qobject_cast<QLineEdit *>(w.control(QStringLiteral("sname")))->setText(QStringLiteral("lee"));
    w.clearform();
    for (const QString &name : prospectrec::clearorder())
        QVERIFY2(w.text(name).isEmpty(), qPrintable(name));
    QCOMPARE(qobject_cast<QLineEdit *>(w.control(QStringLiteral("sname")))->text(), QStringLiteral("lee"));
    QCOMPARE(qobject_cast<QComboBox *>(w.box(QStringLiteral("interestlevel")))->count(), 3);
    // Every written field has its box, and clearform empties each.
    QCOMPARE(prospectrec::fields().size(), size_t(65));
    for (const FieldBinding &field : prospectrec::fields()) {
        const QString box = prospectrec::fieldboxes().value(field.field, field.field);
        QVERIFY2(w.box(box), qPrintable(box));
        QVERIFY2(prospectrec::clearorder().contains(box), qPrintable(box));
    }
    // Feature boxes carry an underscore ("feature_3"), while the stored column is "feature3" (see
    // the SQL in featuresandtypes).
    QCOMPARE(prospectrec::featurebox(3), QStringLiteral("feature_3"));
}

void tst_prospect::validation_data()
{
    // Each pair is typed over prospect 5 before the check. Only the first failure is reported, in
    // the fixed order acquired, birthday, co-birthday, in market, last contact, next contact. The
    // rows prove that order by breaking a box and every later box together.
    QTest::addColumn<QStringList>("boxes"); // box=text pairs over a valid prospect
    QTest::addColumn<QString>("message");   // empty: passes

    QTest::newRow("valid") << QStringList{} << "";
    QTest::newRow("date acquired first, even with others wrong")
        << QStringList{"dateacquired=2/30/2024", "birthday=x", "datelastcontact="} << "Invalid Date Acquired";
    QTest::newRow("birthday") << QStringList{"birthday=13/1/1960", "co_birthday=x"} << "Invalid Buyer Birthday";
    QTest::newRow("co-birthday before date in market")
        << QStringList{"co_birthday=x", "dateinmarket=x"} << "Invalid Co-Buyer Birthday";
    QTest::newRow("date in market before last contact")
        << QStringList{"dateinmarket=soon", "datelastcontact="} << "Invalid Date in Market";
    QTest::newRow("last contact required")
        << QStringList{"datelastcontact=", "datenextcontact=x"} << "Invalid Date Last Contact";
    QTest::newRow("next contact") << QStringList{"datenextcontact=1/32/2025"} << "Invalid Date Next Contact";
    // The optional dates accept an empty box and one of blanks alike; only acquired and last
    // contact are required.
    QTest::newRow("optional dates empty or blank")
        << QStringList{"birthday=", "co_birthday=  ", "dateinmarket=", "datenextcontact="} << "";
}

void tst_prospect::validation()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    ProgramFolder folder;
    fourprospects(folder);
    prospect &w = form<prospect>();
    openprospect(w, 5);
    checkvalidation(folder, w, boxes, message);
}

void tst_prospect::savemessageonlywhensaved()
{
    ProgramFolder folder;
    fourprospects(folder);
    prospect &w = form<prospect>();
    w.show();
    openprospect(w, 7);
    // A valid save stores the city "Fairfield" and shows "Prospect Saved".
    checksaved(folder, w, "m_saveprospect", "city", "Fairfield", "Prospect Saved");
    // A save whose date-in-market check fails stores nothing, not even the valid city typed with
    // it. The stored city therefore stays "Fairfield" rather than "Chatham".
    checkfailedcheck(folder, w,
                     {"m_saveprospect", "city", "Chatham", "dateinmarket", "soon", "Invalid Date in Market"});
    QCOMPARE(stored(folder, 7, "city").toString(), QStringLiteral("Fairfield"));
}

void tst_prospect::newprospectdefaults()
{
    ProgramFolder folder;
    fourprospects(folder);
    // With the counter at 41, New takes id 42. The never-schedule birthday preference keeps Close
    // from writing birthday reminders.
    folder.sql(QStringLiteral("database.mdb"),
               QStringLiteral("UPDATE preference_table SET prospect_counter = 41, lastdate = '2025-06-01'"));
    setbirthdayprefs(folder, 0, QStringLiteral("1"));
    prospect &w = form<prospect>();
    w.show();
    const View before = state().prospect_sql;
    checknewrecord(folder, w,
                   {"m_newprospect",
                    "prospect_counter",
                    42,
                    {"dateacquired", "datelastcontact"},
                    "Command5",
                    {"Command6", "Command7", "Command8", "Command9"}});
    QVERIFY(state().prospect_newrecord);
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral(" 42"));
    QCOMPARE(w.text(QStringLiteral("interestlevel")), hot);
    QVERIFY(folder.dialogs().calls.isEmpty());
    // The level shown is not stored yet.
    QCOMPARE(stored(folder, 42, "interestlevel").toString(), QString());
    QVERIFY(stored(folder, 42, "dateinmarket").isNull());
    // Right after New, the window's record set holds just the new prospect.
    QCOMPARE(state().prospect_rs.count(), 1);

    // Close stores the level and goes back to the view shown before, where it is hot now.
    click(w, "Command5");
    QVERIFY(w.gridmode());
    QVERIFY(!state().prospect_newrecord);
    QCOMPARE(stored(folder, 42, "interestlevel").toString(), hot);
    QCOMPARE(stored(folder, 42, "Flag").toInt(), 100);
    QCOMPARE(gridids(w), (QStringList{"3", "5", "7", "42"}));
    QVERIFY(reminders().isEmpty());

    // Ids follow the counter, whatever was deleted meanwhile.
    folder.sql(prospectdb, QStringLiteral("DELETE FROM \"table\" WHERE id = 42"));
    trigger(w, "m_newprospect");
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral(" 43"));
}

void tst_prospect::closereminders_data()
{
    // The rows show that an in-market reminder is dated on the day in market at 08:00, and each
    // birthday reminder at 08:30. A birthday's last year is 2025 plus the whole years of p_bday:
    // 2027 for "2", 2026 for "1". Where the month and day come before the first year in the list,
    // that year is left out: 6/15 starts in 2026, while 6/16 starts in 2025.
    QTest::addColumn<int>("schedule"); // p_bdayschedule
    QTest::addColumn<bool>("answer");  // to the birthday question, when asked
    QTest::addColumn<QString>("bday"); // p_bday
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("days"); // the reminders written, in order
    QTest::addColumn<QStringList>("asked");

    const QStringList question{"Are You Sure?: Automatically Schedule Birthday Reminders?"};
    const QStringList both{"dateinmarket=5/1/2025", "birthday=6/16/1970", "co_birthday=2/29/1972"};
    QTest::newRow("always: in market, then each birthday from today on")
        << 2 << true << "2" << both << QStringList{"2025-05-01 08:00", "2025-06-16 08:30", "2026-06-16 08:30",
                                                   "2027-06-16 08:30", "2026-02-28 08:30", "2027-02-28 08:30"}
        << QStringList{};
    QTest::newRow("ask, OK") << 1 << true << "1" << both
                             << QStringList{"2025-05-01 08:00", "2025-06-16 08:30", "2026-06-16 08:30",
                                            "2026-02-28 08:30"}
                             << question;
    QTest::newRow("ask, Cancel") << 1 << false << "1" << both << QStringList{"2025-05-01 08:00"} << question;
    QTest::newRow("never") << 0 << true << "3" << both << QStringList{"2025-05-01 08:00"} << QStringList{};
    // "1.9 years" counts as 1, so the 6/15 birthday gets only 2026. "some", in the next row, gives
    // no birthday reminders, yet the in-market one is still written.
    QTest::newRow("a fraction of years counts its whole part")
        << 2 << true << "1.9 years" << QStringList{"birthday=6/15/1970"} << QStringList{"2026-06-15 08:30"}
        << QStringList{};
    QTest::newRow("years not a number") << 2 << true << "some" << both << QStringList{"2025-05-01 08:00"}
                                        << QStringList{};
    QTest::newRow("nothing to remind of") << 2 << true << "3" << QStringList{} << QStringList{} << QStringList{};
    // 29 February falls on the 28th except in leap years: with "4", 2026, 2027 and 2029 get the
    // 28th and 2028 gets the 29th.
    QTest::newRow("29 February in a leap year")
        << 2 << true << "4" << QStringList{"co_birthday=2/29/1972"}
        << QStringList{"2026-02-28 08:30", "2027-02-28 08:30", "2028-02-29 08:30", "2029-02-28 08:30"} << QStringList{};
}

void tst_prospect::closereminders()
{
    QFETCH(int, schedule);
    QFETCH(bool, answer);
    QFETCH(QString, bday);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, days);
    QFETCH(QStringList, asked);
    ProgramFolder folder;
    setbirthdayprefs(folder, schedule, bday);
    prospect &w = form<prospect>();
    w.show();
    trigger(w, "m_newprospect");
    const int id = w.text(QStringLiteral("id")).toInt();
    setboxes(w, boxes);
    // Cleared so that only Close's questions are compared. The answer is queued in advance and is
    // used only when schedule 1 asks.
    folder.dialogs().reset();
    folder.dialogs().answers.enqueue(answer);
    click(w, "Command5");
    QCOMPARE(folder.dialogs().texts(), asked);
    QCOMPARE(reminderdays(), days);
    // Every reminder written is of type 2 and belongs to the prospect New made.
    for (const Reminder &r : reminders()) {
        QCOMPARE(r.type, 2);
        QCOMPARE(r.customer, qint64(id));
    }
    // Close writes the reminders itself, without opening the message scheduling window.
    QVERIFY(!loadedform<generalmessagecreate>());

    // A second Close, of the same prospect or another, writes nothing and asks nothing.
    openprospect(w, id);
    folder.dialogs().reset();
    click(w, "Command5");
    QVERIFY(folder.dialogs().calls.isEmpty());
    QCOMPARE(reminderdays(), days);
}

void tst_prospect::failedcheckatcloseschedulesnothing()
{
    // The boxes that fail their check are never saved, so Close keeps the prospect on screen and
    // schedules nothing; once mended, Close schedules from what was saved.
    ProgramFolder folder;
    // Birthday reminders would be scheduled without asking. The only reminder expected below is
    // the in-market one.
    setbirthdayprefs(folder, 2, QStringLiteral("0"));
    prospect &w = form<prospect>();
    w.show();
    trigger(w, "m_newprospect");
    setboxes(w, annandboblee());
    w.settext(QStringLiteral("workphone"), QStringLiteral("555-0199"));
    w.settext(QStringLiteral("dateinmarket"), QStringLiteral("7/44/2025"));
    folder.dialogs().reset();
    // The bad date in market fails the check, so Close stays in record mode with the typed boxes
    // kept, and nothing is saved or scheduled.
    click(w, "Command5");
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Error: Invalid Date in Market")});
    QVERIFY(!w.gridmode());
    QVERIFY(reminders().isEmpty());
    QCOMPARE(w.text(QStringLiteral("first")), QStringLiteral("Ann"));

    w.settext(QStringLiteral("dateinmarket"), QStringLiteral("7/4/2025"));
    click(w, "Command5");
    QVERIFY(w.gridmode());
    const QList<Reminder> rows = reminders();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].date, QStringLiteral("2025-07-04"));
    QCOMPARE(rows[0].time, QStringLiteral("08:00"));
    // The reminder's text: a heading, the date, the names, the address, then the phones labelled
    // "Home:", "Cell:" and "Work:". Each line ends in CR LF, and an empty cell phone still gets
    // its line.
    QCOMPARE(rows[0].text, QStringLiteral("PREVIOUS PROSPECT NOW IN MARKET!\r\nDate in Market: 7/4/2025\r\n"
                                          "Ann Lee\r\nBob Lee\r\n12 Elm St\r\nSpringfield, IL 62701\r\n"
                                          "Home: 555-0101\r\nCell: \r\nWork: 555-0199\r\n"));
}

void tst_prospect::reminderofdeletednewprospectnotscheduled()
{
    // The new-record flag belongs to the prospect New made: deleting it, then closing another
    // prospect, schedules nothing for either.
    ProgramFolder folder;
    // Deleting the prospect New made clears the new-record flag. Closing prospect 5, which has a
    // birthday and a date in market, then schedules nothing, because it is not the new record.
    fourprospects(folder);
    setbirthdayprefs(folder, 2, QStringLiteral("1"));
    prospect &w = form<prospect>();
    w.show();
    trigger(w, "m_newprospect");
    w.settext(QStringLiteral("dateinmarket"), QStringLiteral("7/4/2025"));
    folder.dialogs().answers.enqueue(true);
    trigger(w, "m_deleteprospect");
    QVERIFY(w.gridmode());
    QVERIFY(!state().prospect_newrecord);
    folder.sql(prospectdb, QStringLiteral("UPDATE \"table\" SET birthday = '1970-07-01', dateinmarket = '2025-07-01' "
                                          "WHERE id = 5"));
    openprospect(w, 5);
    click(w, "Command5");
    QVERIFY(reminders().isEmpty());
}

void tst_prospect::summary_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("text");
    // The names and phones are trimmed, lines end in CR LF, and an empty line separates the
    // address block from the phones.
    QTest::newRow("with a co-prospect")
        << QStringList{"first= Ann",        "last=Lee ", "co_first=Bob", "co_last=Lee",        "address=12 Elm St",
                       "city=Springfield",  "state=IL",  "zip=62701",    "homephone=555-0101", "cellphone= 555-0150 ",
                       "workphone=555-0199"}
        << "Ann Lee\r\nBob Lee\r\n12 Elm St\r\nSpringfield, IL 62701\r\n\r\nHome Phone: 555-0101\r\n"
           "Cell Phone: 555-0150\r\nWork Phone: 555-0199\r\n";
    // With no co-person the second line is a single blank. The empty city, state and zip still
    // form "city, state zip": ", " + "" + " " + "" gives ",  ".
    QTest::newRow("alone: a blank second line")
        << QStringList{"first=Ann", "last=Lee"}
        << "Ann Lee\r\n \r\n\r\n,  \r\n\r\nHome Phone: \r\nCell Phone: \r\nWork Phone: \r\n";
}

void tst_prospect::summary()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, text);
    ProgramFolder folder;
    prospect &w = form<prospect>();
    setboxes(w, boxes);
    // summary reads the window's boxes directly, so no stored prospect is needed for it.
    QCOMPARE(prospectreminders::summary(w), text);
}

void tst_prospect::schedulemessageandletter()
{
    ProgramFolder folder;
    fourprospects(folder);
    prospect &w = form<prospect>();
    w.show();
    openprospect(w, 7);
    // The box is changed but not saved. The scheduler's text starts with "Anna Smith", taken from
    // the box, while the store keeps "Ann".
    w.settext(QStringLiteral("first"), QStringLiteral("Anna")); // not saved first
    trigger(w, "m_schmes");
    generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
    QVERIFY(scheduler && scheduler->isVisible());
    // A message reminder is of the prospect-reminder type and hides the letter boxes; the letter
    // below shows them and starts its text as "Sent Letter".
    QCOMPARE(scheduler->messagetype(), MessageType::prospectreminder);
    QCOMPARE(scheduler->customerid->text(), QStringLiteral(" 7"));
    QVERIFY(scheduler->messagetext().startsWith(QStringLiteral("Anna Smith\r\n")));
    QVERIFY(!scheduler->showsletterboxes());
    QCOMPARE(stored(folder, 7, "first").toString(), QStringLiteral("Ann"));
    // The first scheduler window is unloaded and flushed, so loadedform finds the letter's window
    // afterwards rather than the old one.
    scheduler->unload();
    flushdeletes();

    trigger(w, "m_schlet");
    scheduler = loadedform<generalmessagecreate>();
    QVERIFY(scheduler);
    QCOMPARE(scheduler->messagetype(), MessageType::prospectletter);
    QVERIFY(scheduler->showsletterboxes());
    QCOMPARE(scheduler->customerid->text(), QStringLiteral(" 7"));
    QCOMPARE(scheduler->message1->toPlainText(), QStringLiteral("Sent Letter"));
}

void tst_prospect::printlabels()
{
    ProgramFolder folder;
    prospect &w = form<prospect>();
    // With no prospects at all, Print Labels only says so and opens no label window.
    trigger(w, "m_printlabels");
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: No Active Prospects")});
    QVERIFY(!loadedform<label>());
    fourprospects(folder);
    // The four rows were added after the window loaded; All Prospects runs before the labels are
    // asked for again. This time no message appears, the label source is set to 2, and the label
    // window is shown.
    trigger(w, "m_allprospects");
    folder.dialogs().reset();
    trigger(w, "m_printlabels");
    QVERIFY(folder.dialogs().calls.isEmpty());
    QCOMPARE(state().labelsource, quint8(2));
    QVERIFY(loadedform<label>() && loadedform<label>()->isVisible());
    loadedform<label>()->close();
}

void tst_prospect::viewprospect_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("existing") << false;
    QTest::newRow("deleted") << true;
}

void tst_prospect::viewprospect()
{
    // The message window's View Prospect, and a planner link of kind 2, open the prospect alone.
    QFETCH(bool, deleted);
    ProgramFolder folder;
    fourprospects(folder);
    form<Form1>();
    prospect &w = form<prospect>();
    openprospect(w, 5);
    if (deleted)
        folder.sql(prospectdb, QStringLiteral("DELETE FROM \"table\" WHERE id = 9"));
    folder.dialogs().reset();
    // A message window for a prospect reminder about customer 9. Its Command3 button carries the
    // "View Prospect" caption for this type.
    generalmessage *message = openmessagewindow({1, MessageType::prospectreminder, 9, QStringLiteral("call"),
                                                 QDate(2025, 6, 16), QTime(8, 0), false, QString()});
    QCOMPARE(message->Command3->text(), QStringLiteral("View Prospect"));
    message->Command3->click();
    // A deleted prospect gives one message and no window change; openrecord for it returns false
    // as well.
    if (deleted) {
        QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: That Prospect Does Not Exist")});
        QVERIFY(!openrecord(customerkind::prospect, 9));
        return;
    }
    QVERIFY(folder.dialogs().calls.isEmpty());
    QVERIFY(w.isVisible());
    QVERIFY(!w.gridmode());
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral(" 9"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Eve Young"));
    // The prospect is opened alone: the record set holds one row, and the caption is its name.
    QCOMPARE(state().prospect_rs.count(), 1);
    // The one-prospect view stays the window's view on the way back to the grid.
    click(w, "Command5");
    QCOMPARE(gridids(w), QStringList{"9"});
    QVERIFY(openrecord(customerkind::prospect, 7));
    QCOMPARE(w.text(QStringLiteral("first")), QStringLiteral("Ann"));
    message->close();
}

void tst_prospect::leaving_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("unloads");
    QTest::addColumn<bool>("mainforward");
    // Each row gives a way of leaving, whether the window is unloaded, and whether the main window
    // is shown again. Only the Exit menu keeps the window loaded; Search for Prospect and the
    // close box leave the main window hidden.
    QTest::newRow("EXIT button") << "Command11" << true << true;
    QTest::newRow("Exit menu hides") << "m_exit" << false << true;
    QTest::newRow("Search for Prospect") << "m_searchprospect" << true << false;
    QTest::newRow("close box") << "close" << true << false;
}

void tst_prospect::leaving()
{
    QFETCH(QString, way);
    QFETCH(bool, unloads);
    QFETCH(bool, mainforward);
    ProgramFolder folder;
    fourprospects(folder);
    Form1 &main = form<Form1>();
    main.Command3->click();
    QPointer<prospect> w = loadedform<prospect>();
    QVERIFY(w && w->isVisible());
    // Hidden first, so that its visibility afterwards shows whether this way of leaving brings it
    // back.
    main.hide();
    use(*w, way);
    QCOMPARE(main.isVisible(), mainforward);
    // A QPointer becomes null once its window is deleted, so either the window is gone or it is at
    // least hidden.
    QVERIFY(!w || !w->isVisible());
    QCOMPARE(loadedform<prospect>() == nullptr, unloads);
    flushdeletes();
}

void tst_prospect::mainwindowbuttonopensit()
{
    ProgramFolder folder;
    fourprospects(folder);
    Form1 &main = form<Form1>();
    QCOMPARE(main.Command3->text(), QStringLiteral("Prospects"));
    main.Command3->click();
    prospect *w = loadedform<prospect>();
    QVERIFY(w && w->isVisible());
    // The main window's button makes the first load, so the grid holds the hot prospects.
    QCOMPARE(gridids(*w), (QStringList{"3", "5", "7"}));
    // After the Exit menu the window comes back as it was, without a load.
    openprospect(*w, 5);
    w->settext(QStringLiteral("notes"), QStringLiteral("typed"));
    click(*w, "Command5");
    // The Exit menu only hides the window. The button then shows the same object again, not a new
    // load, with the boxes as they were left.
    trigger(*w, "m_exit");
    main.Command3->click();
    QCOMPARE(loadedform<prospect>(), w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->text(QStringLiteral("notes")), QStringLiteral("typed"));
}

void tst_prospect::renders()
{
    // The window in both modes, for looking at.
    ProgramFolder folder;
    fourprospects(folder);
    // One richer prospect for the pictures: a time-only date in market, a dated next contact,
    // numbers, a feature and a multi-line history.
    addprospect(folder, 8, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("2025-04-02 10:30"), hot,
                {{"co_first", "Bob"},
                 {"datenextcontact", "2025-12-31 14:15"},
                 {"dateinmarket", "1899-12-30 09:45"},
                 {"co_last", "Lee"},
                 {"address", "12 Elm Street"},
                 {"city", "Springfield"},
                 {"homephone", "555-0101"},
                 {"squarefeet", 1800.0},
                 {"bathrooms", 2.5},
                 {"acres", 0.5},
                 {"price", 250000.0},
                 {"feature2", 1},
                 {"prospecttype1", 1},
                 {"contacthistory", "6/1/2025: called\r\n6/10/2025: showed 3 homes"}});
    prospect &w = form<prospect>();
    w.show();
    // Each mode is saved as a picture in the system's temporary folder, grid first, then the
    // record.
    QVERIFY(w.grab().save(QDir::temp().filePath(QStringLiteral("prospect-grid.png"))));
    openprospect(w, 8);
    QVERIFY(w.grab().save(QDir::temp().filePath(QStringLiteral("prospect-record.png"))));
}

// QTEST_MAIN provides main(), which builds the application and runs every slot above in turn.
QTEST_MAIN(tst_prospect)
#include "tst_prospect.moc"
