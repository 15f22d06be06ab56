/*
 * Drives record windows from tests and checks what they show and store. TableReads hooks SQLite's
 * statement trace on a database's own connection and counts the SELECTs that name its table until
 * it goes. The grid helpers read ids from column 0 of the rows below the heading row, and click,
 * trigger and use fail the test on a missing button or menu item. The check functions set boxes,
 * act, then compare the scripted dialogs' texts and the fields read through the fixture connection
 * with what the window shows.
 */
#include "recordwindowkit.h"

#include "core/recordwindow/searchform.h"
#include "core/storage/clock.h"
#include "recordfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSqlDriver>
#include <QTest>

#include <sqlite3.h>

namespace keldo::test {

TableReads::TableReads(const Database &db)
{
    const QSqlDatabase handle = db.handle();
    const QVariant connection = handle.driver() ? handle.driver()->handle() : QVariant();
    // The driver handle is a QVariant; only one holding an sqlite3 pointer is read.
    if (connection.isValid() && qstrcmp(connection.typeName(), "sqlite3*") == 0)
        connection_ = *static_cast<sqlite3 *const *>(connection.constData());
    // this goes to SQLite as the callback's context, so the TableReads must stay where it is while
    // the trace is on.
    if (connection_)
        sqlite3_trace_v2(static_cast<sqlite3 *>(connection_), SQLITE_TRACE_STMT, &TableReads::traced, this);
    else
        QTest::qFail("The database has no SQLite connection to watch.", __FILE__, __LINE__);
    table_ = db.quotedtable();
}

TableReads::~TableReads()
{
    // A zero mask and no callback end tracing on that connection.
    if (connection_)
        sqlite3_trace_v2(static_cast<sqlite3 *>(connection_), 0, nullptr, nullptr);
}

// For SQLITE_TRACE_STMT the last argument is the statement's text; SQLite ignores the return value
// for this event.
int TableReads::traced(unsigned, void *self, void *, void *sql)
{
    auto *reads = static_cast<TableReads *>(self);
    const QString text = QString::fromUtf8(static_cast<const char *>(sql));
    // Triggers and nested statements start with "--"; only the statements run are counted.
    if (text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && text.contains(reads->table_)) {
        // Matching is on the quoted table name as it appears in the statement text.
        ++reads->count_;
        reads->statements_ << text;
    }
    return 0;
}

int gridrowof(const RecordWindow &w, qint64 id)
{
    // Row 0 is the heading; cells compare after trimming, so padded ids still match; -1 when the
    // id is absent.
    for (int row = 1; row < w.grid().rows(); ++row) {
        if (w.grid().textmatrix(row, 0).trimmed() == QString::number(id))
            return row;
    }
    return -1;
}

QStringList gridids(const RecordWindow &w)
{
    QStringList ids;
    for (int row = 1; row < w.grid().rows(); ++row)
        ids << w.grid().textmatrix(row, 0);
    return ids;
}

QList<int> gridnumbers(const RecordWindow &w)
{
    QList<int> ids;
    // toInt gives 0 for an empty cell, which recordnumbers leaves out instead.
    for (const QString &id : gridids(w))
        ids << id.toInt();
    return ids;
}

QList<int> recordnumbers(const RecordWindow &w)
{
    QList<int> ids;
    for (const QString &id : gridids(w)) {
        if (!id.isEmpty())
            ids << id.toInt();
    }
    return ids;
}

void openrow(RecordWindow &w, qint64 id)
{
    const int row = gridrowof(w, id);
    // A failed QVERIFY returns from this function only, so callers check the test's state before
    // going on.
    QVERIFY2(row > 0, qPrintable(QStringLiteral("record %1 is not in the grid").arg(id)));
    w.grid().clickrow(row);
    QVERIFY(!w.gridmode());
    QCOMPARE(w.shownid(), id);
}

bool showsearchresultin(RecordWindow &w, const View &view)
{
    SearchTarget target;
    target.kind = w.setup().kind;
    target.gridfields = w.setup().gridfields;
    target.nonetext = QStringLiteral("Nothing Found");
    target.window = [&w](int) { return &w; };
    return showsearchresult(view, target, &w);
}

void click(RecordWindow &w, const QString &button)
{
    QPushButton *b = w.button(button);
    QVERIFY2(b, qPrintable(button));
    b->click();
}

void trigger(RecordWindow &w, const QString &item)
{
    QAction *a = w.action(item);
    QVERIFY2(a, qPrintable(item));
    a->trigger();
}

void use(RecordWindow &w, const QString &name)
{
    // "close" closes the window; otherwise a menu action of that name comes before a button.
    if (name == QLatin1String("close"))
        w.close();
    else if (w.action(name))
        trigger(w, name);
    else
        click(w, name);
}

void setboxes(RecordWindow &w, const QStringList &pairs)
{
    for (const QString &pair : pairs)
        w.settext(pair.section(u'=', 0, 0), pair.section(u'=', 1));
}

QStringList annandboblee()
{
    return {QStringLiteral("first=Ann"),   QStringLiteral("last=Lee"),          QStringLiteral("co_first=Bob"),
            QStringLiteral("co_last=Lee"), QStringLiteral("address=12 Elm St"), QStringLiteral("city=Springfield"),
            QStringLiteral("state=IL"),    QStringLiteral("zip=62701"),         QStringLiteral("homephone=555-0101")};
}

void comparestored(const QVariant &value, const QVariant &expected)
{
    // An invalid expected value means the stored value must be NULL; Double and Int compare as
    // numbers, anything else as text.
    if (!expected.isValid())
        QVERIFY2(value.isNull(), qPrintable(value.toString()));
    else if (expected.typeId() == QMetaType::Double)
        QCOMPARE(value.toDouble(), expected.toDouble());
    else if (expected.typeId() == QMetaType::Int)
        QCOMPARE(value.toInt(), expected.toInt());
    else
        QCOMPARE(value.toString(), expected.toString());
}

void compareshownagain(RecordWindow &w, const QString &box, const QString &shown)
{
    // The box is overwritten first, so the check shows rectoform refilled it from the record.
    w.settext(box, QStringLiteral("changed"));
    w.rectoform();
    QCOMPARE(w.text(box), shown);
}

namespace {

void checkmode(RecordWindow &w, const ModeNames &names, bool grid, const std::function<void(bool)> &more)
{
    for (const QString &name : names.gridon)
        QVERIFY2(w.control(name)->isVisible() == grid, qPrintable(name));
    for (const QString &name : names.recordon)
        QVERIFY2(w.control(name)->isVisible() == !grid, qPrintable(name));
    for (const QString &name : names.gridmenus)
        QVERIFY2(w.action(name)->isEnabled() == grid, qPrintable(name));
    for (const QString &name : names.recordmenus)
        QVERIFY2(w.action(name)->isEnabled() == !grid, qPrintable(name));
    // The quick search menu is on only in grid mode, the follow-up menu only in record mode.
    QCOMPARE(w.menu(QStringLiteral("m_quicksearch"))->menuAction()->isEnabled(), grid);
    QCOMPARE(w.menu(QStringLiteral("m_followup"))->menuAction()->isEnabled(), !grid);
    // names.never lists actions enabled in both modes.
    for (const QString &name : names.never)
        QVERIFY2(w.action(name)->isEnabled(), qPrintable(name));
    if (more)
        more(grid);
}

} // namespace

void checkmodes(RecordWindow &w, const ModeNames &names, qint64 id, const std::function<void(bool grid)> &more)
{
    checkmode(w, names, true, more);
    // checkmode's failures return from it only, so the test's state is checked before each further
    // step.
    if (QTest::currentTestFailed())
        return;
    openrow(w, id);
    checkmode(w, names, false, more);
    if (QTest::currentTestFailed())
        return;
    click(w, names.closebutton);
    checkmode(w, names, true, more);
}

void checkvalidation(ProgramFolder &folder, RecordWindow &w, const QStringList &boxes, const QString &message)
{
    setboxes(w, boxes);
    // Earlier dialogs are cleared so only this validation's messages count.
    folder.dialogs().reset();
    bool ok = false;
    w.validate(ok);
    // An empty message means the boxes must pass with no dialog shown.
    QCOMPARE(ok, message.isEmpty());
    if (message.isEmpty())
        QVERIFY(folder.dialogs().calls.isEmpty());
    else
        QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Error: ") + message});
}

void checksaved(ProgramFolder &folder, RecordWindow &w, const QString &saveitem, const QString &box,
                const QString &typed, const QString &message)
{
    w.settext(box, typed);
    folder.dialogs().reset();
    trigger(w, saveitem);
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: ") + message});
    // The text must be stored exactly as typed, and the window stay on the record.
    QCOMPARE(storedfield(folder, w.setup().kind, w.shownid(), box).toString(), typed);
    QVERIFY(!w.gridmode());
}

void checkfailedcheck(ProgramFolder &folder, RecordWindow &w, const FailedCheck &c)
{
    const int kind = w.setup().kind;
    const qint64 id = w.shownid();
    // Stored values are taken before typing, to show that the failed command stored nothing.
    const QVariant box = storedfield(folder, kind, id, c.box);
    const QVariant date = storedfield(folder, kind, id, c.datebox);
    w.settext(c.box, c.typed);
    w.settext(c.datebox, c.baddate);
    folder.dialogs().reset();
    use(w, c.command);
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Error: ") + c.error});
    QVERIFY(!w.gridmode());
    QCOMPARE(w.shownid(), id);
    QCOMPARE(w.text(c.box), c.typed);
    QCOMPARE(storedfield(folder, kind, id, c.box), box);
    QCOMPARE(storedfield(folder, kind, id, c.datebox), date);
}

void checknewrecord(ProgramFolder &folder, RecordWindow &w, const NewRecord &n)
{
    const View before = w.view();
    trigger(w, n.newitem);
    const QString prefs = QStringLiteral("database.mdb");
    // The counter column named by n.counter must read the new record's id afterwards.
    QCOMPARE(folder.sqlvalue(prefs, QStringLiteral("SELECT %1 FROM preference_table").arg(n.counter)).toInt(),
             n.nextid);
    const QDate today = clock::today();
    // lastdate is stored in ISO form, e.g. 2025-06-16 under the folder's default clock.
    QCOMPARE(folder.sqlvalue(prefs, QStringLiteral("SELECT lastdate FROM preference_table")).toString(),
             today.toString(Qt::ISODate));
    QVERIFY(!w.gridmode());
    for (const QString &nav : n.navbuttons)
        QVERIFY2(!w.button(nav)->isVisible(), qPrintable(nav));
    QVERIFY(w.button(n.closebutton)->isVisible());
    QCOMPARE(w.shownid(), qint64(n.nextid));
    const int kind = w.setup().kind;
    for (const QString &box : n.todayboxes) {
        // Today shows as M/d/yyyy but is stored as ISO: 6/16/2025 and 2025-06-16 under the default
        // clock.
        QCOMPARE(w.text(box), today.toString(QStringLiteral("M/d/yyyy")));
        QCOMPARE(storedfield(folder, kind, n.nextid, box).toString(), today.toString(Qt::ISODate));
    }
    QVERIFY(qobject_cast<QCheckBox *>(w.box(QStringLiteral("includeinprinting")))->isChecked());
    QCOMPARE(storedfield(folder, kind, n.nextid, QStringLiteral("includeinprinting")).toInt(), 1);
    // A new record is stored with includeinprinting 1 and Flag 100.
    QCOMPARE(storedfield(folder, kind, n.nextid, QStringLiteral("Flag")).toInt(), 100);
    QCOMPARE(w.list().count(), 1);
    QCOMPARE(w.list().key().toInt(), n.nextid);
    // Adding the record leaves the window's view as it was before.
    QCOMPARE(w.view(), before);
}

} // namespace keldo::test
