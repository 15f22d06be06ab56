#include "core/storage/searchviews.h"

#include "core/storage/quicksearch.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace keldo {

namespace {

Condition anyof(const QVector<Condition> &alternatives)
{
    Condition any;
    QStringList parts;
    for (const Condition &one : alternatives) {
        parts << u'(' + one.sql + u')';
        any.params << one.params;
    }
    any.sql = parts.size() == 1 ? parts.first() : u'(' + parts.join(QStringLiteral(" OR ")) + u')';
    return any;
}

} // namespace

Condition criterioncondition(const SearchCriterion &criterion, const CriterionValues &values)
{
    if (criterion.fields.isEmpty())
        return {};
    QVector<Condition> alternatives;
    switch (criterion.kind) {
    case SearchCriterion::Text:
        if (values.text.isEmpty())
            return {};
        return containscondition(criterion.fields, values.text);
    case SearchCriterion::DateRange: {
        const auto first = parsedate(values.text);
        const auto last = parsedate(values.text2);
        if (!first || !last)
            return {};
        for (const QString &field : criterion.fields)
            alternatives << dayspan(field, *first, *last);
        break;
    }
    case SearchCriterion::NumberRange: {
        const QString low = trimblanks(values.text);
        const QString high = trimblanks(values.text2);
        if (low.isEmpty() || high.isEmpty())
            return {};
        for (const QString &field : criterion.fields)
            alternatives << Condition{sqlname(field) + QStringLiteral(" >= ? AND ") + sqlname(field)
                                          + QStringLiteral(" <= ?"),
                                      {readnumber(low), readnumber(high)}};
        break;
    }
    case SearchCriterion::Checked:
        if (!values.checked)
            return {};
        for (const QString &field : criterion.fields)
            alternatives << Condition{sqlname(field) + QStringLiteral(" = 1"), {}};
        break;
    }
    return anyof(alternatives);
}

View searchview(const Database &db, const Condition &base, const QVector<SearchCriterion> &criteria,
                const CriterionReader &read, const QStringList &order)
{
    Condition where = base;
    for (const SearchCriterion &criterion : criteria) {
        const Condition one = criterioncondition(criterion, read(criterion));
        if (one.isempty())
            continue;
        where.sql += (where.sql.isEmpty() ? QString() : QStringLiteral(" AND ")) + one.sql;
        where.params << one.params;
    }
    return selectview(db, where, order);
}

View searchview(const Database &db, const Condition &base, const QVector<SearchCriterion> &criteria,
                const QWidget *form, const QStringList &order)
{
    return searchview(
        db, base, criteria, [form](const SearchCriterion &c) { return readcriterion(form, c); }, order);
}

CriterionValues readcriterion(const QWidget *form, const SearchCriterion &criterion)
{
    CriterionValues values;
    if (criterion.kind == SearchCriterion::Checked) {
        const auto *check = form ? form->findChild<const QCheckBox *>(criterion.box) : nullptr;
        values.checked = check && check->isChecked();
        return values;
    }
    values.text = formboxtext(form, criterion.box);
    values.text2 = formboxtext(form, criterion.box2);
    return values;
}

void clearboxes(QWidget *form, const QStringList &names)
{
    for (const QString &name : names) {
        QWidget *box = form->findChild<QWidget *>(name);
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->clear();
        else if (auto *combo = qobject_cast<QComboBox *>(box))
            combo->isEditable() ? combo->setEditText(QString()) : combo->setCurrentIndex(-1);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
            plain->clear();
        else if (auto *rich = qobject_cast<QTextEdit *>(box))
            rich->clear();
    }
}

void reportsearch(int found, const QString &nonetext, QWidget *parent)
{
    const QString title = QStringLiteral("Search Results");
    if (found == 0)
        dialogs().message(parent, title, nonetext);
    else
        dialogs().message(parent, title, QString::number(found) + QStringLiteral(" Records Found"));
}

} // namespace keldo
