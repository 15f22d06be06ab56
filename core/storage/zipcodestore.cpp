#include "core/storage/zipcodestore.h"

#include "core/storage/patternmatch.h"
#include "core/storage/textrules.h"

namespace keldo {

View cityview(const Database &zipcodes, const QString &typed)
{
    // Only the first match is used, so the scan stops there: the shipped table holds every US zip code.
    return View{QStringLiteral("SELECT rowid, z_city, z_state, z_zip FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
                    .arg(zipcodes.quotedtable(), matchclause(QStringLiteral("z_city"))),
                {beginning(trimblanks(typed))}};
}

} // namespace keldo
