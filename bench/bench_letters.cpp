// The daily letter batch on a day with many letters due: the whole pass (due list, one look-up per
// letter, template read and merge, print to PDF, contact stamp, removal) against printing the same
// merged letters to PDF with nothing else, in the same run.
//
//   bench_letters [letters] [program data folder]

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
#include <QElapsedTimer>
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

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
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
    QDir().mkpath(folder.filePath(QStringLiteral("out")));
    const QString shippedletters = args.shipped + QStringLiteral("/../letters/Thank You.rtf");
    if (!QFile::copy(shippedletters, folder.filePath(QStringLiteral("letters/Thank You.rtf")))) {
        std::fprintf(stderr, "no template at %s\n", qPrintable(shippedletters));
        return 1;
    }
    {
        bench::BareConnection listings(folder.filePath(QStringLiteral("data/listings.mdb")));
        listings.exec(QStringLiteral("UPDATE \"table\" SET includeinprinting = 1"));
        bench::BareConnection messages(folder.filePath(QStringLiteral("data/messagedata.mdb")));
        messages.exec(QStringLiteral("BEGIN"));
        for (int i = 1; i <= letters; ++i)
            messages.exec(QStringLiteral("INSERT INTO \"table\" (messageid, messagetype, customerid, messagetext, "
                                         "messagedate, messagetime, letterpath) VALUES (%1, 5, %1, 'Sent Letter', "
                                         "'2025-06-%2', '%3:00', 'C:\\Letters\\Thank You.rtf')")
                              .arg(i)
                              .arg(1 + i % 16, 2, 10, QChar(u'0'))
                              .arg(8 + i % 10, 2, 10, QChar(u'0')));
        messages.exec(QStringLiteral("COMMIT"));
    }

    // The same letters merged beforehand, in the pass's order: the baseline only prints them.
    const QString templatepath = folder.filePath(QStringLiteral("letters/Thank You.rtf"));
    RichTextBox box;
    loadtemplate(box, templatepath);
    const QString source = box.textrtf();
    QStringList merged;
    for (const StoredMessage &m : dueletters(today).value_or(QVector<StoredMessage>()))
        merged << mergeletter(source, RecordStore(customerkind::listing).read(m.customerid).value_or(QSqlRecord()),
                              TagOrder::Listing, QString());
    const LetterMargins margins = preferencemargins();

    setprinterbackend(pdfbackend(folder.filePath(QStringLiteral("out/baseline.pdf"))));
    const double baseline = milliseconds([&] {
        for (const QString &letter : merged)
            printmerged(box, letter, margins);
    });
    setprinterbackend(pdfbackend(folder.filePath(QStringLiteral("out/batch.pdf"))));
    const double batch = milliseconds([] { runfollowupletters(); });

    const qint64 left = dueletters(today).value_or(QVector<StoredMessage>()).size();
    std::printf("letter batch, %d letters to PDF: %.0f ms; the same merged letters printed alone: %.0f ms\n",
                int(merged.size()), batch, baseline);
    std::printf("ratio %.2fx (target 1.5x); letters left scheduled: %lld\n", batch / baseline, left);
    return left == 0 ? 0 : 1;
}
