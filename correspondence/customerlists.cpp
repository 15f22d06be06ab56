#include "correspondence/customerlists.h"

#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"

namespace keldo {

RecordList *customerlist(int kind)
{
    SharedState &s = state();
    switch (kind) {
    case 1:
        return &s.listings_rs;
    case 2:
        return &s.prospect_rs;
    case 3:
        return &s.sold_rs;
    default:
        return nullptr;
    }
}

bool includedinprinting(const RecordList &list)
{
    return list.value(QStringLiteral("includeinprinting")).toInt() != 0;
}

QStringList mailingaddress(const RecordList &list)
{
    const auto field = [&list](const char *name) { return trimblanks(list.value(QLatin1String(name)).toString()); };
    return {field("first") + QLatin1Char(' ') + field("last"), field("address"),
            field("city") + QStringLiteral(", ") + field("state") + QLatin1Char(' ') + field("zip")};
}

} // namespace keldo
