// A record re-opened by id from a reminder's view button or a planner link while its record window holds
// another record: the record on screen is closed as Close closes it, or, when it cannot be, nothing is
// re-opened and the caller stays as it was.
#include "core/storage/preferences.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "listings/listings.h"
#include "office/form1.h"
#include "prospects/prospect.h"
#include "scheduling/generalmessage.h"
#include "scheduling/planner.h"
#include "sold/sold.h"
#include "support/helddatabase.h"
#include "support/messagefixture.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordwindowkit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <optional>

using namespace keldo;
using keldo::test::flushdeletes;
using keldo::test::HeldDatabase;
using keldo::test::ProgramFolder;
using keldo::test::storedfield;

namespace {

const QDate today(2025, 6, 16); // the fixed clock's day
const QString typedphone = QStringLiteral("555-0199");

// A record its window's checks pass, in the window's first view.
void addcustomer(const ProgramFolder &folder, int kind, int id, const QString &last)
{
    QVariantMap fields{{"id", id}, {"first", "Ann"}, {"last", last}, {"homephone", "555-0100"}};
    if (kind == customerkind::prospect) {
        fields.insert("interestlevel", "Hot (In Market Now)");
        fields.insert("prospecttype0", 1);
        fields.insert("prospecttype1", 1);
    }
    const char *const maindate[] = {"", "datelisted", "dateacquired", "datesold"};
    fields.insert(QString::fromLatin1(maindate[kind]), "2025-01-02");
    fields.insert("datelastcontact", "2025-01-02");
    test::addrecord(folder, kind, fields);
}

RecordWindow &recordwindow(int kind)
{
    if (kind == customerkind::prospect)
        return form<prospect>();
    if (kind == customerkind::sold)
        return form<keldo::sold>();
    return form<listings>();
}

// The New menu item of the kind's window (the prospect window wires its own).
QString newitem(const RecordWindow &w)
{
    return w.setup().newitem.isEmpty() ? QStringLiteral("m_newprospect") : w.setup().newitem;
}

QString birthdaymessage(const RecordWindow &w)
{
    for (const DateCheck &check : w.setup().checks) {
        if (check.box == QLatin1String("birthday"))
            return check.message;
    }
    return {};
}

// "date time type customer" of the stored messages about this customer.
QStringList scheduleof(const QString &customer)
{
    QStringList rows;
    for (const QString &row : test::storedschedule()) {
        if (row.section(u' ', 3, 3) == customer)
            rows << row;
    }
    return rows;
}

// Where the re-open comes from: a reminder's window, or a planner slot linked to the record.
class Caller {
public:
    explicit Caller(int kind) : kind_(kind) {}

    void open(ProgramFolder &folder, bool fromplanner, qint64 id)
    {
        id_ = id;
        if (fromplanner) {
            QVERIFY(showplanner(today));
            planner_ = &form<planner>();
            planner_->timeperiod[0]->setText(QStringLiteral("call Lane"));
            planner_->d[0]->setText(QString::number(kind_) + QString::number(id));
            return;
        }
        test::addmessage(folder, {1, kind_, today.toString(Qt::ISODate), "08:00", 0, "call Lane", id});
        form<Form1>().checkmessages();
        QCOMPARE(openmessagewindows().size(), 1);
        message_ = openmessagewindows().first();
    }

    void reopen()
    {
        if (planner_)
            planner_->timeperiod_DblClick(0);
        else
            QTest::mouseClick(message_->Command3, Qt::LeftButton);
    }

    // Still there for another try: the reminder's window open on its reminder, or the planner in view.
    void checkstays() const
    {
        if (planner_) {
            QVERIFY(planner_->isVisible());
            QCOMPARE(planner_->timeperiod[0]->text(), QStringLiteral("call Lane"));
            QCOMPARE(planner_->d[0]->text(), QString::number(kind_) + QString::number(id_));
            return;
        }
        QCOMPARE(openmessagewindows(), QList<generalmessage *>{message_});
        QVERIFY(message_->isVisible());
        QVERIFY(test::storedmessages().contains(QStringLiteral("1:1")));
        const QString customer = QString::number(id_);
        QCOMPARE(scheduleof(customer),
                 QStringList{today.toString(Qt::ISODate) + QStringLiteral(" 08:00 %1 ").arg(kind_) + customer});
    }

    // The reminder's window stays open beside the record; the planner steps aside for it.
    void checkopened() const
    {
        if (planner_)
            QVERIFY(!planner_->isVisible());
        else
            QVERIFY(message_->isVisible());
    }

private:
    int kind_;
    qint64 id_ = 0;
    planner *planner_ = nullptr;
    generalmessage *message_ = nullptr;
};

void checkshows5(RecordWindow &w)
{
    QVERIFY(w.isVisible());
    QVERIFY(!w.gridmode());
    QCOMPARE(w.shownid(), 5);
    QCOMPARE(w.text(QStringLiteral("last")), QStringLiteral("Lane"));
    QCOMPARE(w.list().count(), 1);
}

} // namespace

class tst_reopenrecord : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { flushdeletes(); }

    void reopen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("fromplanner");
        const std::pair<int, const char *> kinds[] = {
            {customerkind::listing, "listing"}, {customerkind::prospect, "prospect"}, {customerkind::sold, "sold"}};
        const char *const helds[] = {"edited",   "new, name typed", "new, nothing typed",
                                     "no edits", "failed check",    "file held"};
        for (const auto &[kind, name] : kinds) {
            for (const char *held : helds) {
                for (const bool fromplanner : {false, true}) {
                    QTest::addRow("%s, %s, %s", name, held, fromplanner ? "planner link" : "view button")
                        << kind << QString::fromLatin1(held) << fromplanner;
                }
            }
        }
    }

    // Record 2 is on screen as the row says when the agent asks for record 5.
    void reopen()
    {
        QFETCH(int, kind);
        QFETCH(QString, held);
        QFETCH(bool, fromplanner);
        ProgramFolder folder;
        folder.sql(QStringLiteral("database.mdb"),
                   QStringLiteral("UPDATE preference_table SET p_bday = '1', p_bdayschedule = 1"));
        QVERIFY(loadpreferences());
        int arms = 0;
        test::mainwindowcountingarms(arms); // the record openers
        addcustomer(folder, kind, 2, QStringLiteral("Baker"));
        addcustomer(folder, kind, 5, QStringLiteral("Lane"));
        Caller caller(kind);
        caller.open(folder, fromplanner, 5);
        if (QTest::currentTestFailed())
            return;

        RecordWindow &w = recordwindow(kind);
        w.show();
        QString shown = QStringLiteral("2");
        std::optional<HeldDatabase> lock;
        if (held.startsWith(QLatin1String("new"))) {
            test::trigger(w, newitem(w)); // from the grid
            QVERIFY(w.isnewrecordshown());
            shown = QString::number(w.shownid());
            if (held == QLatin1String("new, name typed")) {
                w.settext(QStringLiteral("first"), QStringLiteral("Nora"));
                w.settext(QStringLiteral("birthday"), QStringLiteral("7/1/1980"));
            }
        } else {
            test::openrow(w, 2);
            if (held != QLatin1String("no edits"))
                w.settext(QStringLiteral("homephone"), typedphone);
        }
        if (held == QLatin1String("failed check"))
            w.settext(QStringLiteral("birthday"), QStringLiteral("13/45/1980"));
        // Another program may read the file but not write it: a save is refused, the re-open reads.
        if (held == QLatin1String("file held") || held == QLatin1String("no edits"))
            lock.emplace(w.database(), "IMMEDIATE");
        folder.dialogs().reset();

        caller.reopen();

        const QString noun = recordkind(kind).noun.toLower();
        if (held == QLatin1String("failed check") || held == QLatin1String("file held")) {
            const QStringList said = folder.dialogs().texts();
            QCOMPARE(said.size(), 1);
            if (lock)
                QVERIFY2(said.first().startsWith(QStringLiteral("Error: KELDO could not save the ") + noun),
                         qPrintable(said.first()));
            else
                QCOMPARE(said.first(), QStringLiteral("Error: ") + birthdaymessage(w));
            QVERIFY(!w.gridmode());
            QCOMPARE(w.shownid(), 2);
            QCOMPARE(w.text(QStringLiteral("homephone")), typedphone);
            QCOMPARE(storedfield(folder, kind, 2, QStringLiteral("homephone")).toString(), QStringLiteral("555-0100"));
            caller.checkstays();

            // Once the agent has put it right, the same button opens the record, the edit saved.
            lock.reset();
            w.settext(QStringLiteral("birthday"), QString());
            folder.dialogs().reset();
            caller.reopen();
            held = QStringLiteral("edited");
        }

        checkshows5(w);
        caller.checkopened();
        if (held == QLatin1String("edited")) {
            QCOMPARE(storedfield(folder, kind, 2, QStringLiteral("homephone")).toString(), typedphone);
            QCOMPARE(folder.dialogs().texts(), QStringList());
        } else if (held == QLatin1String("no edits")) {
            QCOMPARE(folder.dialogs().texts(), QStringList());
            QCOMPARE(lock->waits(), 0); // not a write was tried
            QCOMPARE(storedfield(folder, kind, 2, QStringLiteral("homephone")).toString(), QStringLiteral("555-0100"));
        } else {
            // Close's new-record step: the birthday question, and the reminders of what was typed.
            QCOMPARE(folder.dialogs().texts(),
                     QStringList{QStringLiteral("Are You Sure?: Automatically Schedule Birthday Reminders?")});
            const bool typed = held == QLatin1String("new, name typed");
            QCOMPARE(storedfield(folder, kind, shown.toLongLong(), QStringLiteral("first")).toString(),
                     typed ? QStringLiteral("Nora") : QString());
            const QString reminder = QStringLiteral(" 08:30 %1 ").arg(kind) + shown;
            const QStringList reminders =
                typed ? QStringList{"2025-07-01" + reminder, "2026-07-01" + reminder} : QStringList();
            QCOMPARE(scheduleof(shown), reminders);
            QVERIFY(!w.isnewrecordshown());
        }
    }

    // The letter batch stamps the listing on screen: the stamp is stored already, so a listing with no
    // other edit is still left without a word (the file held for writes shows that no save is tried);
    // one with an edit is saved with the edit and the stamp once.
    void stampedrecord_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("stamp alone") << false;
        QTest::newRow("stamp and an edit") << true;
    }

    void stampedrecord()
    {
        QFETCH(bool, edit);
        ProgramFolder folder;
        int arms = 0;
        test::mainwindowcountingarms(arms);
        addcustomer(folder, customerkind::listing, 2, QStringLiteral("Baker"));
        addcustomer(folder, customerkind::listing, 5, QStringLiteral("Lane"));
        Caller caller(customerkind::listing);
        caller.open(folder, false, 5);
        if (QTest::currentTestFailed())
            return;
        listings &w = form<listings>();
        w.show();
        test::openrow(w, 2);
        if (edit)
            w.settext(QStringLiteral("homephone"), typedphone);
        QVERIFY(RecordStore(customerkind::listing).stampcontact(2, today, QStringLiteral("Sent Letter")));
        QCOMPARE(w.text(QStringLiteral("datelastcontact")), QStringLiteral("6/16/2025"));
        std::optional<HeldDatabase> lock;
        if (!edit)
            lock.emplace(w.database(), "IMMEDIATE");
        folder.dialogs().reset();

        caller.reopen();

        checkshows5(w);
        QCOMPARE(folder.dialogs().texts(), QStringList());
        if (lock)
            QCOMPARE(lock->waits(), 0);
        QCOMPARE(storedfield(folder, customerkind::listing, 2, QStringLiteral("homephone")).toString(),
                 edit ? typedphone : QStringLiteral("555-0100"));
        QCOMPARE(storedfield(folder, customerkind::listing, 2, QStringLiteral("contacthistory")).toString(),
                 QStringLiteral("6/16/2025: Sent Letter\r\n"));
    }

    // A reminder about a listing deleted since: the edited listing on screen is saved all the same and
    // stays shown, and the reminder's window stays open.
    void missingrecord()
    {
        ProgramFolder folder;
        int arms = 0;
        test::mainwindowcountingarms(arms);
        addcustomer(folder, customerkind::listing, 2, QStringLiteral("Baker"));
        Caller caller(customerkind::listing);
        caller.open(folder, false, 999);
        if (QTest::currentTestFailed())
            return;
        listings &w = form<listings>();
        w.show();
        test::openrow(w, 2);
        w.settext(QStringLiteral("homephone"), typedphone);
        folder.dialogs().reset();

        caller.reopen();

        QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: That Listing Does Not Exist")});
        QCOMPARE(storedfield(folder, customerkind::listing, 2, QStringLiteral("homephone")).toString(), typedphone);
        QVERIFY(!w.gridmode());
        QCOMPARE(w.shownid(), 2);
        QVERIFY(!w.edited());
        QVERIFY(openmessagewindows().first()->isVisible());
    }
};

QTEST_MAIN(tst_reopenrecord)
#include "tst_reopenrecord.moc"
