/*
 * Builds the Quick Search view. Each typed text becomes one OR group of pattern matches over its
 * fields. The name and city groups are joined with AND into one condition, and its bound values
 * follow the order of the placeholders.
 */
#include "core/storage/quicksearch.h"

#include "core/storage/patternmatch.h"
#include "core/storage/textrules.h"
#include "core/storage/views.h"

namespace keldo {

Condition containscondition(const QStringList &fields, const QString &typed)
{
    Condition condition;
    const QString pattern = containing(trimblanks(typed));
    QStringList parts;
    for (const QString &field : fields) {
        parts << matchclause(field);
        // One bound value per field, added alongside its clause, so the params stay in step with
        // the placeholders joined below.
        condition.params << pattern;
    }
    condition.sql = u'(' + parts.join(QStringLiteral(" OR ")) + u')';
    return condition;
}

View quicksearchview(const Database &db, const QuickSearchFields &fields, const QString &name, const QString &city)
{
    const Condition byname = containscondition(fields.namefields, name);
    const Condition bycity = containscondition(fields.cityfields, city);
    // The matcher is no index range: read the table through and sort what matched.
    return selectview(db, {byname.sql + QStringLiteral(" AND ") + bycity.sql, byname.params + bycity.params},
                      fields.order, Ordering::BySort);
}

} // namespace keldo
