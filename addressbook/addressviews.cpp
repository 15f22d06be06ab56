#include "addressbook/addressviews.h"

#include "core/recordwindow/searchcriteria.h"
#include "core/storage/quicksearch.h"
#include "core/storage/sharedstate.h"
#include "core/storage/views.h"

namespace keldo::addressviews {

namespace {

const Condition everyentry{QStringLiteral("id > 0"), {}};

const Database &addressdb()
{
    return state().address_db;
}

} // namespace

View defaultview()
{
    // Every entry: reading the table through and sorting beats fetching each row through the index.
    return selectview(addressdb(), everyentry, {QStringLiteral("last"), QStringLiteral("first")}, Ordering::BySort);
}

View alladdresses()
{
    return selectview(addressdb(), everyentry,
                      {QStringLiteral("businessname"), QStringLiteral("last"), QStringLiteral("first")});
}

View quicksearch(const QString &name, const QString &city)
{
    // The book has no co-person: the name is looked for in the last name alone.
    const QuickSearchFields fields{
        {QStringLiteral("last")}, {QStringLiteral("city")}, {QStringLiteral("last"), QStringLiteral("first")}};
    return quicksearchview(addressdb(), fields, name, city);
}

QStringList searchboxes()
{
    return {QStringLiteral("last"),  QStringLiteral("first"), QStringLiteral("businessname"), QStringLiteral("city"),
            QStringLiteral("state"), QStringLiteral("phone"), QStringLiteral("notes")};
}

QVector<SearchCriterion> searchcriteria()
{
    QVector<SearchCriterion> criteria;
    for (const QString &box : searchboxes()) {
        // The phone is looked for in the home and the cell phone number.
        const QStringList fields = box == QLatin1String("phone")
                                       ? QStringList{QStringLiteral("homephone"), QStringLiteral("cellphone")}
                                       : QStringList{box};
        criteria.append(SearchCriterion{SearchCriterion::Text, box, QString(), fields});
    }
    return criteria;
}

View searchview(const QWidget *form)
{
    return keldo::searchview(addressdb(), everyentry, searchcriteria(), form);
}

} // namespace keldo::addressviews
