/*
 * Keeps the program's preferences in one row of preference_table and in state().prefs, and reads
 * and writes the small text files for pick lists and feature captions. loadpreferences opens the
 * row, checks that every field it needs is present and sane, and reads the features file; only
 * then does it fill the in-memory preferences. writepreferences reopens the row and stores every
 * field back, stamping today's date. takenewids reloads, raises a counter and saves it before
 * returning the number. The text files are read through readoutsidefile with a limit, split by
 * readitems, and written in Latin-1 unless a character needs UTF-8.
 */
#include "core/storage/preferences.h"

#include "core/storage/clock.h"
#include "core/storage/failure.h"
#include "core/storage/outsidefile.h"
#include "core/storage/password.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/storage/wholefile.h"

#include <QDir>
#include <QSqlField>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace keldo {

namespace {

// Ordered by rowid, so that after movefirst in openpreferences the row used is the one with the
// lowest rowid.
const View preferenceview{QStringLiteral("SELECT rowid, * FROM preference_table ORDER BY rowid"), {}};

// What a failed read of the preferences row says: the file, and SQLite's reason.
QString unreadpreferences(const QString &reason)
{
    return readfailure(state().pref_db, QStringLiteral("the preferences"), reason);
}

bool openpreferences(QString *error)
{
    RecordList &rs = state().pref_rs;
    QString reason;
    // Reopened before every read and write, so each one works on the table as it is at that
    // moment.
    if (!rs.open(state().pref_db, preferenceview, QStringLiteral("rowid"), &reason))
        return fail(error, unreadpreferences(reason));
    if (rs.count() == 0)
        return fail(error, QStringLiteral("The preferences table holds no row."));
    rs.movefirst();
    return true;
}

// Text files are 8-bit in the older installations; UTF-8 is read too.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Latin-1 maps every byte, so the fallback never fails; "é" stored as the single byte E9 is
    // not valid UTF-8 and comes back through it.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QByteArray encode(const QString &text)
{
    // Latin-1 whenever every character fits in a byte; a single character beyond U+00FF makes the
    // whole file UTF-8, which decode tries first.
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return text.toUtf8();
    }
    return text.toLatin1();
}

// Pick lists and feature captions are a few lines each.
constexpr qint64 listfilelimit = 1 << 20;

bool readfile(const QString &path, QByteArray *content, QString *error)
{
    QString reason;
    std::optional<QByteArray> bytes = readoutsidefile(path, listfilelimit, &reason);
    if (!bytes)
        return fail(error, QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), reason));
    *content = std::move(*bytes);
    return true;
}

bool writefile(const QString &path, const QByteArray &content, QString *error)
{
    QString reason;
    if (!writewholefile(path, content, &reason))
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason));
    return true;
}

// A counter as stored: a whole number within 32 bits, or nothing. Read any other way it would
// become some other number, and ids already given would be given again.
std::optional<qint32> wholecounter(const QVariant &value)
{
    bool ok = false;
    qint64 whole = 0;
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        // NaN fails the floor test and infinities fail the size test, so the cast below only ever
        // sees finite whole numbers: 12.0 gives 12, while 12.5 gives nothing.
        if (d != std::floor(d) || std::fabs(d) > 4e9)
            return std::nullopt;
        whole = static_cast<qint64>(d);
        ok = true;
        break;
    }
    default:
        // Integers and text go through their text form: " 42 " gives 42 after trimming, and "4x"
        // gives nothing.
        whole = trimblanks(value.toString()).toLongLong(&ok);
        break;
    }
    // The range is checked on the 64-bit value, so 3000000000 is refused rather than turned into a
    // different 32-bit number.
    if (!ok || whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(whole);
}

// A password found in the clear is hashed once and its hash stored in the row at once: the hash is
// slow and memory-hungry by design, and no later start should pay for it again. An empty one was never
// set and has nothing to hide. When the row cannot be written the hash still serves in memory, and the
// next save stores it.
void storepasswordhash(Preferences &p)
{
    if (p.p_password.isEmpty() || ishashedpassword(p.p_password))
        return;
    const QString hashed = hashpassword(p.p_password);
    if (hashed.isEmpty())
        return; // no hash to be had: the plain value still checks, an empty one would let anyone in
    p.p_password = hashed;
    // Only the password column is written, into the row that openpreferences positioned during the
    // load.
    state().pref_rs.update({{QStringLiteral("p_password"), hashed}});
}

} // namespace

QString datafile(const QString &name)
{
    return QDir(state().programfolder).filePath(QStringLiteral("data/") + name);
}

bool loadpreferences(QString *error)
{
    if (!openpreferences(error))
        return false;
    QString reason;
    const QSqlRecord row = state().pref_rs.record(&reason);
    // A non-empty reason, not the record itself, is what signals a failed read.
    if (!reason.isEmpty())
        return fail(error, unreadpreferences(reason));
    static const char *const required[] = {"address_counter",   "listing_counter", "prospect_counter", "sold_counter",
                                           "tmargin",           "bmargin",         "lmargin",          "rmargin",
                                           "p_bdayschedule",    "labeladjust",     "p_expire",         "p_bday",
                                           "p_customer",        "p_prospect",      "p_inmarket",       "p_password",
                                           "p_passwordprotect", "salespersonname", "lastdate"};
    for (const char *name : required) {
        // Every required field is checked before anything is assigned, so a failed load leaves
        // state().prefs and state().features as they were.
        if (row.indexOf(QLatin1String(name)) < 0 || row.isNull(QLatin1String(name)))
            return fail(error, QStringLiteral("The preferences field %1 has no value.").arg(QLatin1String(name)));
    }
    qint32 counters[4] = {};
    static const char *const counternames[] = {"address_counter", "listing_counter", "prospect_counter",
                                               "sold_counter"};
    for (int k = 0; k < 4; ++k) {
        // Example: an address_counter stored as 12.5 or as "abc" stops the load here, with that
        // field named.
        const std::optional<qint32> counter = wholecounter(row.value(QLatin1String(counternames[k])));
        if (!counter)
            return fail(
                error,
                QStringLiteral("The preferences field %1 is not a whole number.").arg(QLatin1String(counternames[k])));
        counters[k] = *counter;
    }
    // lastdate is kept as ISO text; a string fromisodate cannot read gives an invalid QDate and
    // stops the load.
    const QDate lastdate = fromisodate(row.value("lastdate").toString());
    if (!lastdate.isValid())
        return fail(error, QStringLiteral("The preferences field lastdate is not a date."));

    QStringList features;
    // Read before any preference is set, so a missing or short features file also leaves the old
    // values in place.
    if (!readfeatures(datafile(featuresfile), &features, error))
        return false;

    Preferences &p = state().prefs;
    auto text = [&](const char *name) { return trimblanks(row.value(QLatin1String(name)).toString()); };
    p.address_counter = counters[0];
    p.listing_counter = counters[1];
    p.prospect_counter = counters[2];
    p.sold_counter = counters[3];
    p.lastdate = lastdate;
    p.tmargin = text("tmargin");
    p.bmargin = text("bmargin");
    p.lmargin = text("lmargin");
    p.rmargin = text("rmargin");
    p.p_expire = text("p_expire");
    p.p_bday = text("p_bday");
    p.p_customer = text("p_customer");
    p.p_prospect = text("p_prospect");
    // Unlike the counters, these integers are not checked: text that is no number reads as 0, and
    // as false for the flag.
    p.p_bdayschedule = row.value("p_bdayschedule").toInt();
    p.p_inmarket = text("p_inmarket");
    p.p_password = text("p_password");
    p.p_passwordprotect = row.value("p_passwordprotect").toInt() != 0;
    p.labeladjust = text("labeladjust");
    p.salespersonname = text("salespersonname");
    state().features = features;
    // Done last, once p_password holds the trimmed value from the row.
    storepasswordhash(p);
    return true;
}

namespace {

// The row written back; a write that fails is told as the failed change.
bool writepreferences(const QString &change, QString *error)
{
    if (!openpreferences(error))
        return false;
    Preferences &p = state().prefs;
    // Every write stamps today's date, in memory too, even when the write then fails.
    p.lastdate = clock::today();
    // Names every column written back. p_sold is always written empty, and text fields are trimmed
    // on the way out as they are on the way in.
    const QVariantMap row{
        {QStringLiteral("address_counter"), p.address_counter},
        {QStringLiteral("listing_counter"), p.listing_counter},
        {QStringLiteral("prospect_counter"), p.prospect_counter},
        {QStringLiteral("sold_counter"), p.sold_counter},
        {QStringLiteral("tmargin"), trimblanks(p.tmargin)},
        {QStringLiteral("bmargin"), trimblanks(p.bmargin)},
        {QStringLiteral("lmargin"), trimblanks(p.lmargin)},
        {QStringLiteral("rmargin"), trimblanks(p.rmargin)},
        {QStringLiteral("p_bdayschedule"), p.p_bdayschedule},
        {QStringLiteral("labeladjust"), trimblanks(p.labeladjust)},
        {QStringLiteral("p_expire"), trimblanks(p.p_expire)},
        {QStringLiteral("p_bday"), trimblanks(p.p_bday)},
        {QStringLiteral("p_customer"), trimblanks(p.p_customer)},
        {QStringLiteral("p_prospect"), trimblanks(p.p_prospect)},
        {QStringLiteral("p_inmarket"), trimblanks(p.p_inmarket)},
        {QStringLiteral("p_sold"), QString()},
        {QStringLiteral("p_password"), trimblanks(p.p_password)},
        {QStringLiteral("p_passwordprotect"), p.p_passwordprotect ? 1 : 0},
        {QStringLiteral("salespersonname"), trimblanks(p.salespersonname)},
        {QStringLiteral("lastdate"), isodate(p.lastdate)},
    };
    // A failure is reported with the change the caller named, such as "save the next record
    // number".
    if (QString reason; !state().pref_rs.update(row, &reason))
        return fail(error, writefailure(state().pref_db, change, reason));
    return true;
}

} // namespace

bool savepreferences(QString *error)
{
    return writepreferences(QStringLiteral("save the preferences"), error);
}

std::optional<qint32> takenewid(qint32 Preferences::*counter, QString *error)
{
    // A single id is the block case with a count of 1.
    return takenewids(counter, 1, error);
}

std::optional<qint32> takenewids(qint32 Preferences::*counter, qint32 count, QString *error)
{
    // Reloaded first, so the counter raised is the stored one and not what memory held from
    // earlier.
    if (!loadpreferences(error))
        return std::nullopt;
    Preferences &p = state().prefs;
    // Written so the sum itself never overflows: with the counter at 2147483646 and a count of 2,
    // the test is 2147483646 > 2147483645, and the request is refused.
    if (count < 1 || p.*counter > std::numeric_limits<qint32>::max() - count) {
        fail(error, QStringLiteral("No more record numbers are available."));
        return std::nullopt;
    }
    // Example: a counter at 100 with a count of 3 stores 103, and 103 is returned.
    p.*counter += count;
    if (!writepreferences(QStringLiteral("save the next record number"), error)) {
        // Put back so that memory and the stored row agree on the old value after a failed write.
        p.*counter -= count;
        return std::nullopt;
    }
    return p.*counter;
}

QStringList readitems(const QByteArray &content)
{
    const QString text = decode(content);
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // A CR or an LF ends a plain item, and also a quoted item that is never closed.
    auto atlineend = [&](qsizetype k) { return text.at(k) == u'\r' || text.at(k) == u'\n'; };
    while (i < n) {
        // Leading spaces are dropped for quoted and plain items alike; tabs are kept.
        while (i < n && text.at(i) == u' ')
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text.at(i) == u'"') {
            qsizetype lineend = i + 1;
            while (lineend < n && !atlineend(lineend))
                ++lineend;
            // Example: "a,b" in quotes gives one item a,b, keeping the comma that is inside the
            // quotes.
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close < 0 || close > lineend) {
                // A quote never closed on its line ends there, so it cannot swallow the lines after it.
                item = text.mid(i + 1, lineend - i - 1);
                i = lineend;
            } else {
                item = text.mid(i + 1, close - i - 1);
                // Anything between the closing quote and the next comma or line end is skipped:
                // "a"x,b gives a and b.
                i = close + 1;
                while (i < n && text.at(i) != u',' && !atlineend(i))
                    ++i;
            }
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i) != u',' && !atlineend(i))
                ++i;
            item = text.mid(start, i - start);
            // Trailing spaces are removed only from plain items; inside quotes they are kept.
            while (item.endsWith(u' '))
                item.chop(1);
        }
        // Example: "a, b",c then CR LF then " d" gives the items a, b and c and d. Empty items are
        // kept here, so ",," and blank lines add empty strings.
        items << item;
        // One separator ends the item: a comma, or a line end (CR LF counted once).
        if (i < n && text.at(i) == u',') {
            ++i;
        } else if (i < n && text.at(i) == u'\r') {
            ++i;
            if (i < n && text.at(i) == u'\n')
                ++i;
        } else if (i < n && text.at(i) == u'\n') {
            ++i;
        }
    }
    return items;
}

QStringList readpicklist(const QString &path, QString *error)
{
    QByteArray content;
    if (!readfile(path, &content, error))
        return {};
    QStringList items;
    for (const QString &item : readitems(content)) {
        // Empty entries, such as those from blank lines or ",,", are left out of the list.
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

bool writepicklist(const QString &path, const QString &boxtext, QString *error)
{
    // The box text, with the blanks around it removed, is written with a closing CR LF after its
    // last line.
    return writefile(path, encode(tocrlf(trimblanks(boxtext)) + QStringLiteral("\r\n")), error);
}

bool readfeatures(const QString &path, QStringList *features, QString *error)
{
    QByteArray content;
    if (!readfile(path, &content, error))
        return false;
    const QStringList items = readitems(content);
    // Fewer names than featurecount is an error; any names beyond that count are ignored.
    if (items.size() < featurecount)
        return fail(error, QStringLiteral("%1 holds fewer than %2 feature names.")
                               .arg(QDir::toNativeSeparators(path))
                               .arg(featurecount));
    // Cleared only after the count check, so a short file leaves the caller's list untouched.
    features->clear();
    for (int i = 0; i < featurecount; ++i)
        features->append(trimblanks(items.at(i)));
    return true;
}

bool writefeatures(const QString &path, const QStringList &features, QString *error)
{
    QString text;
    for (int i = 0; i < featurecount; ++i) {
        // value(i) gives an empty string past the end of the list, so exactly featurecount lines
        // are always written.
        QString caption = trimblanks(features.value(i));
        // A quote inside would end the caption early and shift every later one.
        caption.remove(u'"');
        // Each caption goes on its own line in quotes, the form readitems reads back.
        text += u'"' + caption + QStringLiteral("\"\r\n");
    }
    return writefile(path, encode(text), error);
}

} // namespace keldo
