#include "core/storage/zipcodestore.h"

#include "core/storage/patternmatch.h"
#include "core/storage/textrules.h"

namespace keldo {

View cityview(const Database &zipcodes, const QString &typed, const QString &typedstate, const QString &typedzip)
{
    const QString select = QStringLiteral("SELECT rowid, z_city, z_state, z_zip FROM %1 WHERE %2 ")
                               .arg(zipcodes.quotedtable(), matchclause(QStringLiteral("z_city")));
    const QString pattern = beginning(trimblanks(typed));
    const QString st = trimblanks(typedstate);
    const QString zip = trimblanks(typedzip);
    // Only the first match is used, so without a state or zip to prefer the scan stops there: the
    // shipped table holds every US zip code, and a city name like Springfield is in many states.
    if (st.isEmpty() && zip.isEmpty())
        return View{select + QStringLiteral("ORDER BY rowid LIMIT 1"), {pattern}};
    if (st.isEmpty())
        return View{select + QStringLiteral("ORDER BY trim(z_zip) = ? DESC, rowid LIMIT 1"), {pattern, zip}};
    return View{select
                    + QStringLiteral("ORDER BY upper(trim(z_state)) = upper(?) DESC, trim(z_zip) = ? DESC, "
                                     "rowid LIMIT 1"),
                {pattern, st, zip}};
}

} // namespace keldo
