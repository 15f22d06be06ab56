// The four record windows' grids on a large book: each window opened on its default view, each view
// of its menu and the quick search, timed until the grid is painted, against the fastest bare
// statement returning the grid's columns of the same rows in the same order. For the sold window,
// whose totals show the count and sums of the same rows, the bare side is the faster of two forms:
// the grid's columns and then a bare count and sums, or the grid's columns with the money columns in
// one pass, summed as they are read. Also the listing and sold windows' memory.
//
//   bench_grids [rows] [program data folder]      (100,000 rows unless given; 1,000,000 is not for CI)
//   BENCH_BOOKS=sold bench_grids ...               (only those books, comma-separated; the others stay empty)

#include "addressbook/addressbook.h"
#include "bench/benchsupport.h"
#include "core/storage/sharedstate.h"
#include "listings/listings.h"
#include "prospects/prospect.h"
#include "sold/sold.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

using namespace keldo;

namespace {

// The program's view as a bare statement: the fields named instead of "*", SQLite's own LIKE in
// place of the search boxes' matcher (whose "*" is LIKE's "%").
std::pair<QString, QVariantList> bareof(const RecordWindow &window, const QStringList &fields)
{
    const View &view = window.view();
    QString sql = view.sql;
    if (!fields.isEmpty()) {
        QStringList quoted{QStringLiteral("id")};
        for (const QString &field : fields)
            quoted << quotedname(field);
        sql.replace(QRegularExpression(QStringLiteral("^SELECT \\* ")),
                    QStringLiteral("SELECT %1 ").arg(quoted.join(QStringLiteral(", "))));
    }
    // The program's order as plain terms, so that the baseline may also walk an index.
    sql.replace(QStringLiteral("+\""), QStringLiteral("\""));
    sql.replace(QRegularExpression(QStringLiteral("typedlike\\((\"[^\"]+\"), \\?\\)")), QStringLiteral("\\1 LIKE ?"));
    QVariantList params;
    for (const QVariant &value : view.params) {
        if (value.typeId() == QMetaType::QString && sql.contains(QLatin1String("LIKE")))
            params << QVariant(value.toString().replace(u'*', u'%'));
        else
            params << value;
    }
    return {sql, params};
}

// The bare grid statement's rows counted and summed instead of listed: the same selection without
// its order.
QString sumsof(const QString &gridsql, const QString &sums)
{
    QString sql = gridsql;
    const qsizetype order = sql.lastIndexOf(QStringLiteral(" ORDER BY "));
    if (order >= 0)
        sql.truncate(order);
    return sql.replace(QRegularExpression(QStringLiteral("^SELECT .*? FROM ")),
                       QStringLiteral("SELECT %1 FROM ").arg(sums));
}

struct Book {
    const char *title;
    QString file;
    std::function<RecordWindow &()> open; // a fresh window on its default view
    std::function<void()> unload;
    std::vector<std::pair<QString, std::function<void(RecordWindow &)>>> views;
    // What the window computes over its rows beside the grid, as a bare select list; empty for nothing.
    QString sums = {};
    // The columns the window reads for those sums only, not for its cells.
    QStringList summed = {};
    // The most the quick search for "smi", "field" may take against the bare reading.
    double searchtarget = 1.5;
};

long long checksum = 0;

// One field of /proc/self/status in KB: "RssFile:" (pages mapped from files: the program, its
// libraries, memory-mapped database reads), "RssAnon:" (the heap and stacks).
long statuskb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// One interleaved comparison: the program's work, then the rows the window shows read bare. Where the
// window sums its rows, the bare side is the faster of the grid's rows and then the sums, and the
// rows with the summed columns summed in one pass.
void againstbare(const Book &book, const QString &what, const RecordWindow &window, const bench::Work &work)
{
    QStringList cells = window.setup().gridfields;
    for (const QString &field : book.summed)
        cells.removeAll(field);
    const auto [sql, params] = bareof(window, cells);
    std::vector<QStringList> forms{{sql}};
    if (!book.sums.isEmpty())
        forms = {{sql, sumsof(sql, book.sums)}, {bareof(window, cells + book.summed).first}};
    const int rows = window.list().count();
    const auto timings = bench::againstbare(book.file, forms, params, {work}, &checksum);
    bench::report(QStringLiteral("%1: %2 (%3 rows)").arg(QString::fromLatin1(book.title), what).arg(rows), timings);
    for (const QStringList &form : forms) {
        for (const QString &statement : form)
            std::printf("  bare statement%s: %s\n", forms.size() > 1 && form.size() == 1 ? " (one pass)" : "",
                        qPrintable(statement));
    }
}

// The program's action on the window, painted, against the same rows bare.
void compare(const Book &book, const QString &what, RecordWindow &window,
             const std::function<void(RecordWindow &)> &action, double target)
{
    action(window);
    bench::painted(window);
    againstbare(book, what, window,
                {QStringLiteral("program: %1").arg(what),
                 [&] {
                     action(window);
                     bench::painted(window);
                 },
                 {},
                 target});
}

void benchbook(const Book &book)
{
    // The window's open: a fresh window, loaded and painted.
    RecordWindow *window = &book.open();
    bench::painted(*window);
    againstbare(book, QStringLiteral("open"), *window,
                {QStringLiteral("program: open the window"),
                 [&] {
                     window = &book.open();
                     bench::painted(*window);
                 },
                 [&] { book.unload(); }, 1.5});

    for (const auto &[name, action] : book.views)
        compare(book, name, *window, action, 1.5);

    const auto quick = [](const QString &name, const QString &city) {
        return [name, city](RecordWindow &w) {
            w.findChild<QLineEdit *>(QStringLiteral("sname"))->setText(name);
            w.findChild<QLineEdit *>(QStringLiteral("scity"))->setText(city);
            QMetaObject::invokeMethod(&w, "quicksearch");
        };
    };
    compare(book, QStringLiteral("quick search \"smi\", \"field\""), *window,
            quick(QStringLiteral("smi"), QStringLiteral("field")), book.searchtarget);
    compare(book, QStringLiteral("quick search \"a\", \"\""), *window, quick(QStringLiteral("a"), QString()), 1.5);
    book.unload();
}

template <class W> std::function<void(RecordWindow &)> slot(void (W::*member)())
{
    return [member](RecordWindow &w) { (static_cast<W &>(w).*member)(); };
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments args = bench::arguments(argc, argv);
    const QDate today = bench::fixtoday();
    // BENCH_BOOKS=listings,sold fills and runs only those books (to profile one).
    const QStringList only = qEnvironmentVariable("BENCH_BOOKS").split(u',', Qt::SkipEmptyParts);
    const auto chosen = [&](const char *title) { return only.isEmpty() || only.contains(QString::fromLatin1(title)); };
    QTemporaryDir folder;
    const QString data = folder.path() + QStringLiteral("/data/");
    bench::copydata(args.shipped, folder.path() + QStringLiteral("/data"));
    if ((chosen("prospects") && !bench::fillprospects(data + QStringLiteral("prospect.mdb"), args.rows, today))
        || (chosen("sold") && !bench::fillsold(data + QStringLiteral("sold.mdb"), args.rows, today))
        || (chosen("address book") && !bench::filladdresses(data + QStringLiteral("address.mdb"), args.rows)))
        return 1;
    if (chosen("listings")) {
        if (!bench::openlistingbook(folder.path(), args, today))
            return 1;
        // Listed over the ten years up to today, so that the month views hold some.
        bench::BareConnection(data + QStringLiteral("listings.mdb"))
            .exec(
                QStringLiteral("UPDATE \"table\" SET datelisted = date('2025-06-16', '-' || (id % 3650) || ' days')"));
    } else if (!bench::openfilledfolder(folder.path(), args, QStringLiteral("listings.mdb"),
                                        [](const QString &) { return true; })) {
        return 1;
    }
    SharedState &s = state();
    s.prefs.p_prospect = QStringLiteral("5");
    std::printf("bench_grids: %d records in each book\n\n", args.rows);

    // The windows' memory first, before any other window has grown the heap: what the loaded window
    // adds, split into the database file's mapped pages (which the system takes back under pressure)
    // and the program's own memory.
    const auto memory = [&](const char *title, const std::function<void()> &open, const char *target) {
        const long before = bench::rsskb();
        const long filebefore = statuskb("RssFile:");
        const long anonbefore = statuskb("RssAnon:");
        open();
        std::printf("%s: the loaded window adds %.1f MB resident%s: %.1f MB of them the database file's mapped "
                    "pages, %.1f MB anonymous; peak of the process %.1f MB\n\n",
                    title, (bench::rsskb() - before) / 1024.0, target, (statuskb("RssFile:") - filebefore) / 1024.0,
                    (statuskb("RssAnon:") - anonbefore) / 1024.0, bench::peakrsskb() / 1024.0);
    };
    if (chosen("listings")) {
        memory(
            "listings",
            [&] {
                s.listings_firstload = true;
                bench::painted(form<listings>());
            },
            " (target 150 MB)");
        unloadform<listings>();
    }
    if (chosen("sold")) {
        memory(
            "sold",
            [&] {
                s.sold_firstload = true;
                bench::painted(form<sold>());
            },
            "");
        unloadform<sold>();
    }

    const std::vector<Book> books{
        {"listings",
         data + QStringLiteral("listings.mdb"),
         [&]() -> RecordWindow & {
             s.listings_firstload = true;
             return form<listings>();
         },
         [] { unloadform<listings>(); },
         {{QStringLiteral("This Month"), slot(&listings::m_thismonth_Click)},
          {QStringLiteral("Last Month"), slot(&listings::m_lastmonth_Click)},
          {QStringLiteral("Year to Date"), slot(&listings::m_yeartodate_Click)},
          {QStringLiteral("All Listings"), slot(&listings::m_alllistings_Click)}}},
        {"prospects",
         data + QStringLiteral("prospect.mdb"),
         [&]() -> RecordWindow & {
             s.prospect_firstload = true;
             return form<prospect>();
         },
         [] { unloadform<prospect>(); },
         {{QStringLiteral("All Prospects"), slot(&prospect::m_allprospects_Click)}}},
        {"sold",
         data + QStringLiteral("sold.mdb"),
         [&]() -> RecordWindow & {
             s.sold_firstload = true;
             return form<sold>();
         },
         [] { unloadform<sold>(); },
         {{QStringLiteral("Sold This Month"),
           [](RecordWindow &w) { static_cast<sold &>(w).showdateview(QStringLiteral("m_soldthismonth")); }},
          {QStringLiteral("Sold Last Month"),
           [](RecordWindow &w) { static_cast<sold &>(w).showdateview(QStringLiteral("m_soldlastmonth")); }},
          {QStringLiteral("Sold this Year"),
           [](RecordWindow &w) { static_cast<sold &>(w).showdateview(QStringLiteral("m_soldthisyear")); }},
          {QStringLiteral("All Customers"),
           [](RecordWindow &w) { static_cast<sold &>(w).showdateview(QStringLiteral("m_allcustomers")); }}},
         // Total Sold and the four sums beside the grid (the averages are those divided by the count).
         QStringLiteral("COUNT(*), TOTAL(sellingprice), TOTAL(commission), TOTAL(expenses), TOTAL(netcommission)"),
         {QStringLiteral("commission"), QStringLiteral("expenses"), QStringLiteral("netcommission")},
         1.3},
        {"address book",
         data + QStringLiteral("address.mdb"),
         [&]() -> RecordWindow & {
             s.address_firstload = true;
             return form<addressbook>();
         },
         [] { unloadform<addressbook>(); },
         {{QStringLiteral("All Addresses"), slot(&addressbook::m_alladdresses_Click)}}},
    };
    for (const Book &book : books) {
        if (chosen(book.title))
            benchbook(book);
    }
    std::printf("checksum %lld\n", checksum);
    endstate();
    return 0;
}
