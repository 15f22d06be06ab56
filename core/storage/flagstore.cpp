/*
 * Marks the records of a flag pass and lists them. runflagpass first asks whether any record holds
 * a reset date. Inside one transaction it then clears every Flag, runs one UPDATE per test over
 * the records that have a date in a candidate field, counts the marked rows and commits.
 * testcondition turns each test into SQL with placeholders, run binds their values in order, and
 * flagview selects the rows whose Flag is above 0.
 */
#include "core/storage/flagstore.h"

#include "core/storage/textrules.h"
#include "core/storage/views.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace keldo {

namespace {

// Binds the parameters in the order of their placeholders; on a failed prepare or exec, error gets
// SQLite's reason and false is returned.
bool run(const Database &db, const Condition &statement, QString *error)
{
    QSqlQuery query(db.handle());
    query.setForwardOnly(true);
    bool ok = query.prepare(statement.sql);
    if (ok) {
        for (const QVariant &value : statement.params)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok && error)
        *error = sqlitereason(query.lastError());
    return ok;
}

// Each field's date test is joined by OR, and its parameters are appended in the same order as its
// part, so the placeholders line up.
Condition anydate(const QStringList &fields)
{
    Condition any;
    QStringList parts;
    for (const QString &field : fields) {
        const Condition one = hasdate(field);
        parts << one.sql;
        any.params << one.params;
    }
    any.sql = parts.join(QStringLiteral(" OR "));
    return any;
}

QString monthday(const QDate &date)
{
    return date.toString(QStringLiteral("MM-dd"));
}

// The test as a condition on the field; empty when it can hit nothing.
Condition testcondition(const FlagTest &test, const QDate &today)
{
    const QString field = sqlname(test.field);
    if (test.kind == FlagTest::Birthday) {
        // Only this year counts: a week that runs into January stops at 31 December.
        QDate last = today.addDays(7);
        if (last.year() != today.year())
            last = QDate(today.year(), 12, 31);
        // Five characters from the sixth are the MM-DD of a date written YYYY-MM-DD, compared as
        // text with monthday's strings.
        const QString md = QStringLiteral("substr(%1, 6, 5)").arg(field);
        return {QStringLiteral("%1 IS NOT NULL AND (CASE %2 WHEN '02-29' THEN '02-28' ELSE %2 END) BETWEEN ? AND ?")
                    .arg(field, md),
                {monthday(today), monthday(last)}};
    }
    // Whole days only; a window too wide for the calendar is as wide as the calendar.
    const double days = std::floor(test.days);
    // Written as a negated comparison so that NaN, which fails every comparison, also finds
    // nothing.
    if (!(days >= 0))
        return {};
    // Example: days 2.7 floors to 2, so the window runs from two days before today to two days
    // after.
    const qint64 span = static_cast<qint64>(std::min(days, 3000000.0));
    const Condition inside = dayspan(test.field, today.addDays(-span), today.addDays(span));
    return {field + QStringLiteral(" IS NOT NULL AND ") + inside.sql, inside.params};
}

} // namespace

View flagview(const Database &db, const QStringList &order)
{
    return selectview(db, {sqlname(QStringLiteral("Flag")) + QStringLiteral(" > 0"), {}}, order);
}

FlagPassResult runflagpass(const Database &db, const FlagMarking &pass, const QDate &today)
{
    // outcome stays Failed until it is set, so every return after a refused statement reports
    // Failed.
    FlagPassResult result;
    const QString table = db.quotedtable();
    const QString flagfield = sqlname(QStringLiteral("Flag"));

    const Condition reset = hasdate(pass.resetfield);
    const QVariant any = scalar(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(table, reset.sql),
                                reset.params, &result.error);
    if (!any.isValid()) {
        result.outcome = FlagOutcome::Unread;
        return result;
    }
    if (!any.toBool()) {
        result.outcome = FlagOutcome::NothingToReset;
        return result;
    }

    Transaction transaction(db);
    // Two ranges rather than "IS NOT 0", so the Flag index finds the few marked records.
    if (!run(db,
             {QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 > 0 OR %2 < 0 OR %2 IS NULL").arg(table, flagfield), {}},
             &result.error))
        return result;

    const Condition candidates = anydate(pass.candidatefields);
    // Tests run in order, so a record hit by two keeps the later test's value.
    for (const FlagTest &test : pass.tests) {
        const Condition hit = testcondition(test, today);
        if (hit.isempty())
            continue;
        // The placeholders run value, then the candidate fields', then the test's, which is the
        // order the params are appended below.
        Condition update{
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE (%3) AND %4").arg(table, flagfield, candidates.sql, hit.sql),
            {test.value}};
        update.params << candidates.params << hit.params;
        if (!run(db, update, &result.error))
            return result;
    }

    // Counted inside the transaction, before the commit, so it counts exactly what this pass
    // wrote.
    const QVariant marked =
        scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 > 0").arg(table, flagfield), {}, &result.error);
    if (!marked.isValid() || !transaction.commit(&result.error))
        return result;
    result.marked = marked.toInt();
    if (result.marked == 0) {
        result.outcome = FlagOutcome::NoneFound;
        return result;
    }
    result.outcome = FlagOutcome::Found;
    result.flagview = flagview(db, pass.vieworder);
    return result;
}

} // namespace keldo
