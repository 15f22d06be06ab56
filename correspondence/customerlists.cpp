/*
 * Gives printouts and letters their customers. customerlist says which kind codes have a
 * record-window list, readcustomers reads that list's records through printablelist and
 * readrecord, and readshowncustomer reads the one record a record window shows. Each refusal or
 * failure is reported in one box to the parent before false or nothing is returned, so callers
 * need only stop.
 */
#include "correspondence/customerlists.h"

#include "core/recordwindow/listprintout.h"
#include "core/recordwindow/recordwindow.h"
#include "core/storage/recordstore.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"

namespace keldo {

namespace {

// Builds the read-failure text from the kind's database and its records' name, then passes it to
// the outer namespace's saynothingprinted.
void saynothingprinted(int kind, const QString &reason, QWidget *parent)
{
    keldo::saynothingprinted(readfailure(RecordStore(kind).database(), recordkind(kind).records, reason), parent);
}

// Why the record a record window shows cannot take a letter.
enum class NoLetter { notopen, list, newrecord, gone };

// Why the window shows no stored record to write to; nothing when it shows one.
std::optional<NoLetter> noletterto(const RecordWindow &window)
{
    // Only Shows::record yields nothing; each other mode maps to its own reason, while notopen and
    // gone are chosen by the caller.
    switch (window.shows()) {
    case RecordWindow::Shows::list:
        return NoLetter::list;
    case RecordWindow::Shows::newrecord:
        return NoLetter::newrecord;
    case RecordWindow::Shows::record:
        break;
    }
    return std::nullopt;
}

void saynoletter(int kind, NoLetter why, QWidget *parent)
{
    // Any kind other than listing or prospect is called sold; customerlist has already turned away
    // the address kind and unknown codes before this is reached.
    const QString window = kind == customerkind::listing    ? QStringLiteral("listing")
                           : kind == customerkind::prospect ? QStringLiteral("prospect")
                                                            : QStringLiteral("sold");
    const QString noun = recordkind(kind).noun.toLower();
    QString text;
    switch (why) {
    case NoLetter::notopen:
        text = QStringLiteral("the %1 window is not open, so it shows no %2 to write to.");
        break;
    case NoLetter::list:
        text = QStringLiteral("the %1 window shows its list, not a stored %2 to write to.");
        break;
    case NoLetter::newrecord:
        text = QStringLiteral("the %1 window shows a new %2, which is stored only when it is closed.");
        break;
    case NoLetter::gone:
        text = QStringLiteral("the %1 window shows a %2 that is no longer stored.");
        break;
    }
    // For example, a listing window in list mode gives "No letter was printed: the listing window
    // shows its list, not a stored …", with the kind's noun in lower case.
    messagebox(QStringLiteral("No letter was printed: ") + text.arg(window, noun), parent);
}

} // namespace

const ShownList *customerlist(int kind)
{
    const RecordKind *known = findrecordkind(kind);
    // The address kind has a record kind but no customer list, so it is refused like an unknown
    // code.
    if (!known || kind == customerkind::address)
        return nullptr;
    return &RecordStore(*known).list();
}

bool customersprintable(int kind, QWidget *parent)
{
    // A code with no list counts as printable, and nothing is asked.
    return !customerlist(kind) || listprintable(kind, parent);
}

bool handofflist(int kind, const QString &emptyviewtext, QWidget *parent)
{
    std::optional<RecordList> list;
    // Without a customer list, list stays empty and the empty-view text is shown, so such a code
    // is never handed off.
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
    // Each key is read afresh. The first failed read stops the loop with one box, and by then take
    // may already have received earlier records.
    for (const QVariant &key : list->keys()) {
        QString error;
        const std::optional<QSqlRecord> record = readrecord(list->database(), list->keyfield(), key, &error);
        if (!error.isEmpty()) {
            saynothingprinted(kind, error, parent);
            return false;
        }
        // No record and no error means the record was deleted since the view was read, so it is
        // skipped.
        if (record)
            take(*record);
    }
    return true;
}

std::optional<QSqlRecord> readshowncustomer(int kind, QWidget *parent)
{
    if (!customerlist(kind))
        return std::nullopt;
    const RecordWindow *window = RecordWindow::loaded(kind);
    // A window that is not loaded is notopen; otherwise the window's mode decides.
    const std::optional<NoLetter> refused = !window ? NoLetter::notopen : noletterto(*window);
    if (refused) {
        saynoletter(kind, *refused, parent);
        return std::nullopt;
    }
    QString error;
    // Read by the window's shownid through a new RecordStore, not taken from the window's list.
    std::optional<QSqlRecord> record = RecordStore(kind).read(window->shownid(), &error);
    if (!error.isEmpty())
        saynothingprinted(kind, error, parent);
    else if (!record)
        saynoletter(kind, NoLetter::gone, parent);
    return record;
}

bool includedinprinting(const QSqlRecord &record)
{
    // Any non-zero value counts; a missing or non-numeric field converts to 0 and leaves the
    // record out.
    return record.value(QStringLiteral("includeinprinting")).toInt() != 0;
}

QStringList mailingaddress(const QSqlRecord &record)
{
    const auto field = [&record](const char *name) { return trimblanks(record.value(QLatin1String(name)).toString()); };
    return {field("first") + QLatin1Char(' ') + field("last"), field("address"),
            field("city") + QStringLiteral(", ") + field("state") + QLatin1Char(' ') + field("zip")};
}

} // namespace keldo
