// The planner year files, read and written from the file side: where each field's bytes stand, how a
// new file looks, and what happens to short, missing and unusable files.
#include "core/storage/sharedstate.h"
#include "scheduling/plannerfile.h"
#include "support/filesizelimit.h"
#include "support/nonfiles.h"
#include "support/programfolder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace keldo;
using keldo::test::ProgramFolder;

namespace {

constexpr qint64 recordsize = 15300;
constexpr qint64 fullsize = 5599800;

// A blank day as the file holds it, written out here rather than taken from the code under test.
QByteArray blankrecord()
{
    QByteArray bytes(recordsize, ' ');
    for (int j = 0; j < 80; ++j)
        bytes[14580 + j] = '0';
    return bytes;
}

QByteArray readbytes(const QString &path, qint64 offset, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.read(count);
}

void writefile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray padded(const QByteArray &text, int width)
{
    return text + QByteArray(width - text.size(), ' ');
}

// The index of the first byte of `bytes` that differs from the blank pattern at its file offset.
qint64 firstnonblank(const QByteArray &bytes, qint64 fileoffset)
{
    static const QByteArray blank = blankrecord();
    for (qint64 i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != blank[(fileoffset + i) % recordsize])
            return fileoffset + i;
    }
    return -1;
}

// The blank pattern from this file offset to the end of a full file.
QByteArray blankfrom(qint64 offset)
{
    QByteArray bytes;
    const QByteArray blank = blankrecord();
    for (qint64 at = offset; at < fullsize; ++at)
        bytes.append(blank[at % recordsize]);
    return bytes;
}

qint64 firstdifference(const QByteArray &a, const QByteArray &b)
{
    const qint64 n = std::min(a.size(), b.size());
    for (qint64 i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return i;
    }
    return a.size() == b.size() ? -1 : n;
}

} // namespace

class tst_plannerfile : public QObject {
    Q_OBJECT

private slots:
    void init() { plannerday() = plannerdayrec::blank(); }

    void dayofyear_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("record");
        QTest::newRow("1 January") << QDate(2023, 1, 1) << 1;
        QTest::newRow("29 February of a leap year") << QDate(2024, 2, 29) << 60;
        QTest::newRow("1 March of a common year") << QDate(2023, 3, 1) << 60;
        QTest::newRow("1 March of a leap year") << QDate(2024, 3, 1) << 61;
        QTest::newRow("14 March 2024") << QDate(2024, 3, 14) << 74;
        QTest::newRow("31 December of a common year") << QDate(2023, 12, 31) << 365;
        QTest::newRow("31 December of a leap year") << QDate(2024, 12, 31) << 366;
        QTest::newRow("31 December 2000 (leap, by 400)") << QDate(2000, 12, 31) << 366;
        QTest::newRow("31 December 2100 (common, by 100)") << QDate(2100, 12, 31) << 365;
        QTest::newRow("31 December 1000") << QDate(1000, 12, 31) << 365;
    }
    void dayofyear()
    {
        QFETCH(QDate, date);
        QFETCH(int, record);
        QCOMPARE(int(keldo::dayofyear(date)), record);
    }

    void filename()
    {
        QCOMPARE(plannerfilename(2024), QStringLiteral("P2024.FIL"));
        QCOMPARE(plannerfilename(1000), QStringLiteral("P1000.FIL"));
        ProgramFolder folder(false);
        QCOMPARE(plannerfilepath(QDate(2031, 7, 4)), folder.datapath(QStringLiteral("P2031.FIL")));
    }

    // The first load of a year writes a whole file of blank records after one notice.
    void newfile()
    {
        ProgramFolder folder(false);
        const QString path = folder.datapath(QStringLiteral("P2031.FIL"));
        plannerday().setslot(0, QStringLiteral("left over from another day"));
        QVERIFY(loadplannerday(QDate(2031, 7, 4)));
        QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Please Wait: Creating Planner Database")});
        QCOMPARE(QFileInfo(path).size(), fullsize);
        QCOMPARE(firstnonblank(readbytes(path, 0, fullsize), 0), -1);
        QCOMPARE(plannerday().slot(0), QString());
        QVERIFY(!plannerday().done(0));

        QVERIFY(loadplannerday(QDate(2031, 12, 31)));
        QCOMPARE(folder.dialogs().calls.size(), 1); // no second notice
    }

    // Every field of a saved day at its byte offset, blank-padded; the other days stay blank.
    void layout()
    {
        ProgramFolder folder(false);
        const QDate day(2024, 3, 14);
        const qint64 start = 1116900; // record 74
        QVERIFY(loadplannerday(day));
        plannerdayrec &rec = plannerday();
        rec.setslot(0, QStringLiteral("first slot"));
        rec.setslot(59, QStringLiteral("last slot"));
        rec.setslotlink(3, QStringLiteral("157"));
        rec.setslotlink(59, QStringLiteral("21234567")); // eight characters fit whole
        rec.setnotes(QStringLiteral("the note"));
        rec.settask(0, QStringLiteral("first task"));
        rec.settask(79, QStringLiteral("last task"));
        rec.setdone(1, true);
        rec.setdone(79, true);
        rec.settasklink(0, QStringLiteral("2417"));
        rec.settasklink(79, QStringLiteral("3999"));
        QVERIFY(saveplannerday(day));

        const QString path = folder.datapath(QStringLiteral("P2024.FIL"));
        QCOMPARE(QFileInfo(path).size(), fullsize);
        auto at = [&](qint64 offset, int width) { return readbytes(path, start + offset, width); };
        QCOMPARE(at(0, 100), padded("first slot", 100));
        QCOMPARE(at(5900, 100), padded("last slot", 100));
        QCOMPARE(at(6000 + 3 * 8, 8), padded("157", 8));
        QCOMPARE(at(6000 + 59 * 8, 8), QByteArray("21234567"));
        QCOMPARE(at(6480, 100), padded("the note", 100));
        QCOMPARE(at(6580, 100), padded("first task", 100));
        QCOMPARE(at(6580 + 79 * 100, 100), padded("last task", 100));
        QCOMPARE(at(14580, 3), QByteArray("010"));
        QCOMPARE(at(14580 + 79, 1), QByteArray("1"));
        QCOMPARE(at(14660, 8), padded("2417", 8));
        QCOMPARE(at(14660 + 79 * 8, 8), padded("3999", 8));
        QCOMPARE(firstnonblank(readbytes(path, 0, start), 0), -1);
        QCOMPARE(firstnonblank(readbytes(path, start + recordsize, fullsize), start + recordsize), -1);

        plannerday() = plannerdayrec::blank();
        QVERIFY(loadplannerday(day));
        QCOMPARE(plannerday().slot(59), QStringLiteral("last slot"));
        QCOMPARE(plannerday().slotlinkcode(59), QStringLiteral("21234567"));
        QCOMPARE(plannerday().notes(), QStringLiteral("the note"));
        QVERIFY(plannerday().done(1) && !plannerday().done(2));
        QCOMPARE(plannerday().tasklinkcode(0), QStringLiteral("2417"));
    }

    // Texts are Windows-1252, cut to their field; what the code page lacks is stored as "?".
    void texts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("readback");
        const QString longtext = QString(100, u'a') + QString(20, u'b');
        QTest::newRow("cut to 100") << longtext << QByteArray(100, 'a') << QString(100, u'a');
        QTest::newRow("Latin-1 and the euro") << QStringLiteral("Café €5")
                                              << QByteArray("Caf\xe9 \x80"
                                                            "5")
                                              << QStringLiteral("Café €5");
        QTest::newRow("outside the code page")
            << QStringLiteral("日本 ok") << QByteArray("?? ok") << QStringLiteral("?? ok");
        QTest::newRow("blanks around") << QStringLiteral("  inner  ") << QByteArray("  inner")
                                       << QStringLiteral("inner");
    }
    void texts()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        QFETCH(QString, readback);
        ProgramFolder folder(false);
        const QDate day(2024, 1, 1);
        QVERIFY(loadplannerday(day));
        plannerday().settask(5, typed);
        QVERIFY(saveplannerday(day));
        const QString path = folder.datapath(QStringLiteral("P2024.FIL"));
        QCOMPARE(readbytes(path, 6580 + 500, 100), padded(stored, 100));
        plannerday() = plannerdayrec::blank();
        QVERIFY(loadplannerday(day));
        QCOMPARE(plannerday().task(5), readback);
    }

    // A file shorter than its 366 records: what is missing reads as blank, and a save first fills the
    // file out with blank records (never zero bytes) before it writes the day.
    void shortfile_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("ends inside record 2") << recordsize + 7000;
        QTest::newRow("one byte short") << fullsize - 1;
    }
    void shortfile()
    {
        QFETCH(qint64, size);
        ProgramFolder folder(false);
        const QString path = folder.datapath(QStringLiteral("P2024.FIL"));
        // Records of "x" bytes, so kept bytes and blank ones tell apart.
        writefile(path, QByteArray(size, 'x'));

        QVERIFY(loadplannerday(QDate(2024, 1, 2)));
        QVERIFY(folder.dialogs().calls.isEmpty()); // the file exists: nothing is created
        const qint64 kept = qBound<qint64>(0, size - recordsize, recordsize);
        QCOMPARE(plannerday().slot(0), QString(std::min<qint64>(kept, 100), u'x'));
        QVERIFY(!plannerday().done(79)); // "x" or blank: not done
        QVERIFY(loadplannerday(QDate(2024, 12, 31)));

        plannerday() = plannerdayrec::blank();
        plannerday().setslot(0, QStringLiteral("third"));
        QVERIFY(saveplannerday(QDate(2024, 1, 3)));
        QByteArray expected = QByteArray(size, 'x') + blankfrom(size);
        expected.replace(2 * recordsize, recordsize, padded("third", 100) + blankrecord().mid(100));
        QCOMPARE(QFileInfo(path).size(), fullsize);
        QCOMPARE(firstdifference(readbytes(path, 0, fullsize), expected), -1);
    }

    // A save to a year that has no file yet creates the whole blank file first, without the notice.
    void savecreates()
    {
        ProgramFolder folder(false);
        plannerday().setnotes(QStringLiteral("note"));
        QVERIFY(saveplannerday(QDate(2026, 12, 31)));
        const QString path = folder.datapath(QStringLiteral("P2026.FIL"));
        QCOMPARE(QFileInfo(path).size(), fullsize);
        QCOMPARE(readbytes(path, 364 * recordsize + 6480, 4), QByteArray("note"));
        QCOMPARE(firstnonblank(readbytes(path, 0, 364 * recordsize), 0), -1);
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    // A year file that cannot be read or written: an error naming the file and the reason, and
    // plannerday() stays as it was. A pipe is neither waited on nor filled, and /dev/zero is no blank day.
    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString &kind : test::nonfilekinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void failures()
    {
        QFETCH(QString, kind);
        ProgramFolder folder(false);
        const QString path = folder.datapath(QStringLiteral("P2024.FIL"));
        QVERIFY(test::makenonfile(path, kind));
        plannerday().setslot(0, QStringLiteral("kept"));
        QVERIFY(!saveplannerday(QDate(2024, 5, 5)));
        QVERIFY(!loadplannerday(QDate(2024, 5, 5)));
        QCOMPARE(plannerday().slot(0), QStringLiteral("kept"));
        QCOMPARE(folder.dialogs().calls.size(), 2);
        const QString reason = kind == QLatin1String("folder")
                                   ? QStringLiteral("It is a folder, not a file.")
                                   : QStringLiteral("It is not a file but a device, pipe or socket.");
        for (const auto &call : folder.dialogs().calls) {
            QCOMPARE(call.title, QStringLiteral("Error"));
            QVERIFY2(call.text.contains(QDir::toNativeSeparators(path)), qPrintable(call.text));
            QCOMPARE(call.text.section(u'\n', 2), reason);
        }
        QVERIFY(!QFileInfo(path).isFile()); // nothing was made in its place
    }

    // A disk that fills while a year file is made or grown: the box names the file and the system's
    // reason, no part-made file is left to be taken for a whole one, and what a short file held stays.
    void fulldisk_data()
    {
        QTest::addColumn<qint64>("size"); // of the file before, -1: none
        QTest::addColumn<QString>("action");
        QTest::newRow("new year file") << qint64(-1) << "created";
        QTest::newRow("short file grown") << recordsize + 7000 << "written";
    }
    void fulldisk()
    {
        QFETCH(qint64, size);
        QFETCH(QString, action);
        ProgramFolder folder(false);
        const QString path = folder.datapath(QStringLiteral("P2024.FIL"));
        if (size >= 0)
            writefile(path, QByteArray(size, 'x'));
        plannerday().setslot(0, QStringLiteral("late in the year"));
        {
            test::FileSizeLimit full(1 << 20);
            QVERIFY(!saveplannerday(QDate(2024, 12, 30)));
        }
        QCOMPARE(folder.dialogs().calls.size(), 1);
        QCOMPARE(folder.dialogs().calls[0].text,
                 QStringLiteral("The planner file %1 could not be %2.\n\nFile too large.")
                     .arg(QDir::toNativeSeparators(path), action));
        QCOMPARE(QDir(folder.datapath(QString())).entryList({QStringLiteral("*P2024*")}, QDir::Files | QDir::Hidden),
                 size < 0 ? QStringList() : QStringList{QStringLiteral("P2024.FIL")});
        if (size >= 0) {
            QCOMPARE(readbytes(path, 0, size), QByteArray(size, 'x'));
            QVERIFY(QFileInfo(path).size() < 364 * recordsize); // the day was never reached
        }
    }

    // No data folder: the creation fails after its notice, and leaves nothing behind.
    void nodatafolder()
    {
        ProgramFolder folder(false);
        plannerday().setslot(0, QStringLiteral("kept"));
        state().programfolder = folder.path() + QStringLiteral("/missing");
        QVERIFY(!loadplannerday(QDate(2025, 1, 1)));
        QCOMPARE(folder.dialogs().calls.size(), 2);
        QCOMPARE(folder.dialogs().calls[0].text, QStringLiteral("Creating Planner Database"));
        QVERIFY(folder.dialogs().calls[1].text.contains(QStringLiteral("P2025.FIL")));
        QVERIFY(!saveplannerday(QDate(2025, 1, 1)));
        QVERIFY(!QFileInfo::exists(folder.path() + QStringLiteral("/missing")));
        QCOMPARE(plannerday().slot(0), QStringLiteral("kept"));
    }
};

QTEST_MAIN(tst_plannerfile)
#include "tst_plannerfile.moc"
