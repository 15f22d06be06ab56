#include "correspondence/customerlists.h"

#include "core/recordwindow/listprintout.h"
#include "core/storage/recordstore.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"

namespace keldo {

namespace {

void saynothingprinted(int kind, const QString &reason, QWidget *parent)
{
    keldo::saynothingprinted(readfailure(RecordStore(kind).database(), recordkind(kind).records, reason), parent);
}

} // namespace

const ShownList *customerlist(int kind)
{
    const RecordKind *known = findrecordkind(kind);
    if (!known || kind == customerkind::address)
        return nullptr;
    return &RecordStore(*known).list();
}

bool customersprintable(int kind, QWidget *parent)
{
    return !customerlist(kind) || listprintable(kind, parent);
}

bool handofflist(int kind, const QString &emptyviewtext, QWidget *parent)
{
    std::optional<RecordList> list;
    if (customerlist(kind)) {
        list = printablelist(kind, parent);
        if (!list)
            return false;
    }
    if (!list || list->count() == 0) {
        messagebox(emptyviewtext, parent);
        return false;
    }
    return true;
}

bool readcustomers(int kind, const std::function<void(const QSqlRecord &)> &take, QWidget *parent)
{
    if (!customerlist(kind))
        return true;
    const std::optional<RecordList> list = printablelist(kind, parent);
    if (!list)
        return false;
    for (const QVariant &key : list->keys()) {
        QString error;
        const std::optional<QSqlRecord> record = readrecord(list->database(), list->keyfield(), key, &error);
        if (!error.isEmpty()) {
            saynothingprinted(kind, error, parent);
            return false;
        }
        if (record)
            take(*record);
    }
    return true;
}

std::optional<QSqlRecord> readcurrentcustomer(int kind, QWidget *parent)
{
    const ShownList *list = customerlist(kind);
    if (!list || list->bof() || list->eof())
        return std::nullopt;
    QString error;
    std::optional<QSqlRecord> record = readrecord(list->database(), list->keyfield(), list->key(), &error);
    if (!error.isEmpty())
        saynothingprinted(kind, error, parent);
    return record;
}

bool includedinprinting(const QSqlRecord &record)
{
    return record.value(QStringLiteral("includeinprinting")).toInt() != 0;
}

QStringList mailingaddress(const QSqlRecord &record)
{
    const auto field = [&record](const char *name) { return trimblanks(record.value(QLatin1String(name)).toString()); };
    return {field("first") + QLatin1Char(' ') + field("last"), field("address"),
            field("city") + QStringLiteral(", ") + field("state") + QLatin1Char(' ') + field("zip")};
}

} // namespace keldo
