// The daily letter batch on a day with many letters due: the whole pass (due list, one look-up per
// letter, template read and merge, print to PDF, the schedule's mark, contact stamp and removal)
// against merging and printing the same letters alone, each its own job to PDF as in the pass, in
// the same run, rounds interleaved. Each round schedules the letters afresh and clears the stamps.
//
//   bench_letters [letters, 1000] [program data folder]

#include "bench/benchsupport.h"
#include "core/printing/printer.h"
#include "core/richtext/richtextbox.h"
#include "core/storage/clock.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "correspondence/followupletters.h"
#include "correspondence/letterprint.h"
#include "correspondence/mergeletter.h"
#include "scheduling/messagestore.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace keldo;

namespace {

// Answers nothing and shows nothing: the pass's closing box.
class SilentDialogs : public ScreenDialogs {
public:
    void message(QWidget *, const QString &, const QString &) override {}
};

// The letters due, one per listing, over the last days and hours; the listings' stamps cleared.
void schedule(const QString &folder, int letters)
{
    bench::BareConnection listings(QDir(folder).filePath(QStringLiteral("data/listings.mdb")));
    listings.exec(QStringLiteral("UPDATE \"table\" SET includeinprinting = 1, contacthistory = '', "
                                 "datelastcontact = NULL"));
    bench::BareConnection messages(QDir(folder).filePath(QStringLiteral("data/messagedata.mdb")));
    messages.exec(QStringLiteral("BEGIN"));
    messages.exec(QStringLiteral("DELETE FROM \"table\""));
    for (int i = 1; i <= letters; ++i)
        messages.exec(QStringLiteral("INSERT INTO \"table\" (messageid, messagetype, customerid, messagetext, "
                                     "messagedate, messagetime, letterpath) VALUES (%1, 5, %1, 'Sent Letter', "
                                     "'2025-06-%2', '%3:00', 'C:\\Letters\\Thank You.rtf')")
                          .arg(i)
                          .arg(1 + i % 16, 2, 10, QChar(u'0'))
                          .arg(8 + i % 10, 2, 10, QChar(u'0')));
    messages.exec(QStringLiteral("COMMIT"));
}

// Each round's PDF files go to a fresh folder, so no round numbers its files past another's.
void printto(const QString &folder, const QString &name)
{
    static int round = 0;
    const QString out = QDir(folder).filePath(QStringLiteral("out/%1").arg(++round));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    setprinterbackend(pdfbackend(QDir(out).filePath(name)));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    installfontsubstitutes();
    bench::Arguments args = bench::arguments(argc, argv);
    const int letters = argc > 1 ? std::max(1, args.rows) : 1000;
    args.rows = letters;
    const QDate today(2025, 6, 16);
    clock::setfixed(QDateTime(today, QTime(9, 0)));
    setdialogs(std::make_unique<SilentDialogs>());

    QTemporaryDir folder;
    if (!bench::openlistingbook(folder.path(), args, today))
        return 1;
    QDir().mkpath(folder.filePath(QStringLiteral("letters")));
    const QString shippedletters = args.shipped + QStringLiteral("/../letters/Thank You.rtf");
    if (!QFile::copy(shippedletters, folder.filePath(QStringLiteral("letters/Thank You.rtf")))) {
        std::fprintf(stderr, "no template at %s\n", qPrintable(shippedletters));
        return 1;
    }
    schedule(folder.path(), letters);

    // The baseline's letters: the same customers in the pass's order, read beforehand.
    QList<QSqlRecord> customers;
    for (const StoredMessage &m : dueletters(today).value_or(QVector<StoredMessage>()))
        customers << RecordStore(customerkind::listing).read(m.customerid).value_or(QSqlRecord());
    const QString templatepath = folder.filePath(QStringLiteral("letters/Thank You.rtf"));
    const LetterMargins margins = preferencemargins();
    RichTextBox box;

    qint64 left = 0;
    const std::vector<bench::Timing> timings = bench::interleave(
        {
            {QStringLiteral("merge and print alone (baseline)"),
             [&] {
                 loadtemplate(box, templatepath);
                 const QString source = box.textrtf();
                 for (const QSqlRecord &record : std::as_const(customers))
                     printmerged(box, mergeletter(source, record, TagOrder::Listing, QString()), margins);
             },
             [&] { printto(folder.path(), QStringLiteral("baseline.pdf")); }},
            {QStringLiteral("letter batch"),
             [&] {
                 runfollowupletters();
                 left += dueletters(today).value_or(QVector<StoredMessage>()).size();
             },
             [&] {
                 schedule(folder.path(), letters);
                 printto(folder.path(), QStringLiteral("batch.pdf"));
             },
             2},
        },
        5);
    bench::report(QStringLiteral("Letter batch, %1 letters to PDF").arg(customers.size()), timings);
    std::printf("letters left scheduled after the passes: %lld\n", left);
    return left == 0 ? 0 : 1;
}
