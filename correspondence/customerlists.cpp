#include "correspondence/customerlists.h"

#include "core/storage/recordstore.h"
#include "core/storage/textrules.h"

namespace keldo {

RecordList *customerlist(int kind)
{
    const RecordKind *known = findrecordkind(kind);
    if (!known || kind == customerkind::address)
        return nullptr;
    return &RecordStore(*known).list();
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
