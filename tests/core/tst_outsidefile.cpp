// Files from outside the program: only a regular file is read, whole and up to a limit; anything else
// a path can name is refused at once with the reason, and nothing waits on a pipe.

#include "core/storage/outsidefile.h"
#include "core/storage/testseams.h"
#include "support/nonfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

using namespace keldo;

namespace {

constexpr qint64 limit = 16;

const QString missing = QStringLiteral("The file is missing.");
const QString folder = QStringLiteral("It is a folder, not a file.");
const QString nofile = QStringLiteral("It is not a file but a device, pipe or socket.");

// Makes `what` at `path`: "file:<content>", "link to file:<content>", "link to nothing", "none" or one
// of the non-files.
bool make(const QString &path, const QString &what)
{
    if (what == QLatin1String("none"))
        return true;
    if (what == QLatin1String("link to nothing"))
        return QFile::link(path + QStringLiteral(".gone"), path);
    if (what.startsWith(QLatin1String("link to file:")))
        return make(path + QStringLiteral(".target"), what.mid(8))
               && QFile::link(path + QStringLiteral(".target"), path);
    if (what.startsWith(QLatin1String("file:"))) {
        QFile file(path);
        const QByteArray content = what.mid(5).toLatin1();
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    return test::makenonfile(path, what);
}

// Runs the open on a thread of its own, and whether it ended without waiting. An open that waits on a
// pipe is let go by a writer after far longer than an open takes, so that the test fails rather than
// hangs.
bool endswithoutwaiting(const std::function<void()> &open, const QString &path)
{
    std::unique_ptr<QThread> thread(QThread::create(open));
    thread->start();
    if (thread->wait(QDeadlineTimer(10000)))
        return true;
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    thread->wait();
    if (writer >= 0)
        ::close(writer);
    return false;
}

} // namespace

class tst_outsidefile : public QObject {
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // empty: read

        QTest::newRow("file") << "file:a,b\r\n1,2" << QByteArray("a,b\r\n1,2") << QString();
        QTest::newRow("empty file") << "file:" << QByteArray() << QString();
        QTest::newRow("file of the limit") << "file:" + QString(limit, u'x') << QByteArray(limit, 'x') << QString();
        QTest::newRow("link to a file") << "link to file:linked" << QByteArray("linked") << QString();
        QTest::newRow("one byte over the limit") << "file:" + QString(limit + 1, u'x') << QByteArray()
                                                 << "The file is too large. Files of up to 16 bytes can be read.";
        QTest::newRow("missing") << "none" << QByteArray() << missing;
        QTest::newRow("link to nothing") << "link to nothing" << QByteArray() << missing;
        for (const QString &kind : test::nonfilekinds())
            QTest::newRow(qPrintable(kind))
                << kind << QByteArray() << (kind == QLatin1String("folder") ? folder : nofile);
    }

    void read()
    {
        QFETCH(QString, what);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outside"));
        QVERIFY(make(path, what));
        QString why;
        const std::optional<QByteArray> read = readoutsidefile(path, limit, &why);
        if (reason.isEmpty()) {
            QVERIFY2(read, qPrintable(why));
            QCOMPARE(*read, bytes);
        } else {
            QVERIFY(!read);
            QCOMPARE(why, reason);
        }
    }

    // Opened for writing in place (the planner's year file), a pipe is refused too: written to, it
    // would block once its buffer is full.
    void openforwriting_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("file") << "file:kept";
        for (const QString &kind : test::nonfilekinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }

    void openforwriting()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outside"));
        QVERIFY(make(path, what));
        QFile file;
        QString why;
        const bool opened = openoutsidefile(file, path, QIODevice::ReadWrite, &why);
        QCOMPARE(opened, what.startsWith(QLatin1String("file:")));
        if (!opened) {
            QVERIFY(!file.isOpen());
            QVERIFY(why == folder || why == nofile);
            return;
        }
        QVERIFY(file.seek(4) && file.write("!") == 1);
        file.close();
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("kept!"));
    }

    // A file that another program swaps for something else between the look at it and its open is
    // refused all the same, on what was opened; and a pipe put in its place is not waited on.
    void swappedbeforetheopen_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("writing");
        for (const bool writing : {false, true}) {
            for (const QString &kind : test::nonfilekinds())
                QTest::addRow("%s, %s", qPrintable(kind), writing ? "for writing" : "for reading") << kind << writing;
        }
    }

    void swappedbeforetheopen()
    {
        QFETCH(QString, what);
        QFETCH(bool, writing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outside"));
        QVERIFY(make(path, QStringLiteral("file:was a file")));
        bool swapped = false;
        setswaphook([&](const QString &at) { swapped = at == path && QFile::remove(at) && make(at, what); });
        QFile file;
        QString why;
        bool opened = true;
        const bool atonce = endswithoutwaiting(
            [&] { opened = openoutsidefile(file, path, writing ? QIODevice::ReadWrite : QIODevice::ReadOnly, &why); },
            path);
        setswaphook(nullptr);
        QVERIFY(swapped);
        QVERIFY2(atonce, "the open waited on the pipe");
        QVERIFY(!opened);
        QVERIFY(!file.isOpen());
        QCOMPARE(why, what == QLatin1String("folder") ? folder : nofile);
    }

    // The limit is said in the unit the agent knows.
    void toolargesaysthelimit()
    {
        QCOMPARE(toolarge(64 << 20), QStringLiteral("The file is too large. Files of up to 64 MB can be read."));
        QCOMPARE(toolarge(1 << 20), QStringLiteral("The file is too large. Files of up to 1 MB can be read."));
    }
};

QTEST_GUILESS_MAIN(tst_outsidefile)
#include "tst_outsidefile.moc"
