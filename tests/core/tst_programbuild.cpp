// scripts/run builds the program folder only: the program, the timer library with its registration
// tool, the data and the letters, and no test program or benchmark. What the program folder's data and
// letters hold is the agent's: no step of the build writes there but the one that makes what is missing
// (and the manuals, which only the build writes).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

class tst_programbuild : public QObject {
    Q_OBJECT

private slots:
    void runbuildsonlytheprogramfolder();
    void onlymissingfilesaremadeintheprogramfolder();

private:
    // Every command the target needs, built or not, from this build's own graph, a line each.
    static QStringList commandsof(const QString &target, QString *build)
    {
        *build = QDir(QStringLiteral(KELDO_BUILT_PROGRAM_DIR "/..")).absolutePath();
        if (!QFile::exists(*build + "/build.ninja") || QStandardPaths::findExecutable("ninja").isEmpty())
            return {};
        QProcess ninja;
        ninja.start("ninja", {"-C", *build, "-t", "commands", target});
        if (!ninja.waitForFinished(-1) || ninja.exitCode() != 0)
            return {QStringLiteral("ninja failed")};
        return QString::fromLocal8Bit(ninja.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
};

void tst_programbuild::runbuildsonlytheprogramfolder()
{
    QFile run(QStringLiteral(KELDO_SOURCE_DIR "/scripts/run"));
    QVERIFY(run.open(QIODevice::ReadOnly));
    const QByteArray script = run.readAll();
    QVERIFY(script.contains("cmake --build \"$root/build\" --parallel \"$(nproc)\" --target program\n"));
    QCOMPARE(script.count("cmake --build"), 1);

    QString build;
    const QStringList lines = commandsof("program", &build);
    if (lines.isEmpty())
        QSKIP("needs a Ninja build");
    const QString commands = lines.join(u'\n');
    for (const char *needed : {"program/keldo", "program/Quorinpack.ocx", "program/quorinreg", "makemissing.cmake",
                               "program/data/KELDO_Documentation.rtf"})
        QVERIFY2(commands.contains(QLatin1String(needed)), needed);
    // Nor the fresh copy of the shipped data that the tests start from.
    for (const char *unwanted : {"/tests/", "tst_", "/bench/", "keldo_testsupport", "/shipped"})
        QVERIFY2(!commands.contains(QLatin1String(unwanted)), unwanted);
}

void tst_programbuild::onlymissingfilesaremadeintheprogramfolder()
{
    QString build;
    const QStringList lines = commandsof("all", &build);
    if (lines.isEmpty())
        QSKIP("needs a Ninja build");
    const QString data = build + "/program/data";
    const QString letters = build + "/program/letters";
    const QString step = QStringLiteral(KELDO_SOURCE_DIR "/data/makemissing.cmake");
    QStringList made;
    for (const QString &line : lines) {
        for (const QString &command : line.split(QStringLiteral(" && "))) {
            if (!command.contains(data) && !command.contains(letters))
                continue;
            if (command.contains("-P " + step)) {
                made << command.section("-DDEST=", 1).section(u' ', 0, 0);
                continue;
            }
            // The manuals, which nothing but the build writes.
            static const QRegularExpression manual(QStringLiteral("-E copy \\S+\\.rtf \\S+/program/data/\\w+\\.rtf$"));
            QVERIFY2(manual.match(command).hasMatch(), qPrintable(command));
        }
    }
    made.sort();
    QCOMPARE(made, (QStringList{data, letters}));
}

QTEST_MAIN(tst_programbuild)
#include "tst_programbuild.moc"
