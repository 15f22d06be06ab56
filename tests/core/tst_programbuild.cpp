// scripts/run builds the program folder only: the program, the timer library with its registration
// tool, the data and the letters, and no test program or benchmark.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class tst_programbuild : public QObject {
    Q_OBJECT

private slots:
    void runbuildsonlytheprogramfolder()
    {
        QFile run(QStringLiteral(KELDO_SOURCE_DIR "/scripts/run"));
        QVERIFY(run.open(QIODevice::ReadOnly));
        const QByteArray script = run.readAll();
        QVERIFY(script.contains("cmake --build \"$root/build\" --parallel \"$(nproc)\" --target program\n"));
        QCOMPARE(script.count("cmake --build"), 1);

        // Every command the target needs, built or not, from this build's own graph.
        const QString build = QDir(QStringLiteral(KELDO_BUILT_PROGRAM_DIR "/..")).absolutePath();
        if (!QFile::exists(build + "/build.ninja") || QStandardPaths::findExecutable("ninja").isEmpty())
            QSKIP("needs a Ninja build");
        QProcess ninja;
        ninja.start("ninja", {"-C", build, "-t", "commands", "program"});
        QVERIFY(ninja.waitForFinished(-1));
        QCOMPARE(ninja.exitCode(), 0);
        const QString commands = QString::fromLocal8Bit(ninja.readAllStandardOutput());
        for (const char *needed : {"program/keldo", "program/Quorinpack.ocx", "program/quorinreg", "listings.mdb"})
            QVERIFY2(commands.contains(QLatin1String(needed)), needed);
        for (const char *unwanted : {"/tests/", "tst_", "/bench/", "keldo_testsupport"})
            QVERIFY2(!commands.contains(QLatin1String(unwanted)), unwanted);
    }
};

QTEST_MAIN(tst_programbuild)
#include "tst_programbuild.moc"
