// scripts/run builds what the program folder takes (the program, the timer library with its registration
// tool, the manuals), and no test program or benchmark; then it installs them into the agent's program
// folder, outside the build tree. No step of the build makes or writes the agent's data: the install
// writes the program's own files anew and makes in data/ and letters/ only what is missing. Before it
// builds anything, scripts/run stops where the install would, saying why in plain sentences. A source
// tree whose path reads as a pattern ("[x] y") configures like any other.

#include "core/storage/filehold.h"
#include "office/controlhost.h"
#include "scratchfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using keldo::test::contentof;
using keldo::test::programfoldersnapshot;
using keldo::test::snapshot;

namespace {

const QString build = QDir(QStringLiteral(KELDO_BUILT_PROGRAM_DIR "/..")).absolutePath();

// Every command the target needs, built or not, from this build's own graph, a line each.
QStringList commandsof(const QString &target)
{
    if (!QFile::exists(build + "/build.ninja") || QStandardPaths::findExecutable("ninja").isEmpty())
        return {};
    QProcess ninja;
    ninja.start("ninja", {"-C", build, "-t", "commands", target});
    if (!ninja.waitForFinished(-1) || ninja.exitCode() != 0)
        return {QStringLiteral("ninja failed")};
    return QString::fromLocal8Bit(ninja.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool install(const QString &folder, QString *output)
{
    return keldo::test::runcmake({"--install", build, "--prefix", folder}, output);
}

bool writefile(const QString &path, const QByteArray &content, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(content) == content.size();
}

// The program's own files, which only the install writes.
const QStringList programfiles{"keldo",
                               "Quorinpack.ocx",
                               "quorinreg",
                               "components.reg",
                               "data/KELDO_Documentation.rtf",
                               "data/KELDO_Tutorial.rtf"};

} // namespace

class tst_programbuild : public QObject {
    Q_OBJECT

private slots:
    void runbuildsandinstallstheprogram();
    void thebuildmakesnodata();
    void installwritestheprogramandkeepstheagentsfiles();
    void runrefusesplainlybeforewritinganything_data();
    void runrefusesplainlybeforewritinganything();
    void sourcesatapathwithbrackets();
};

void tst_programbuild::runbuildsandinstallstheprogram()
{
    const QByteArray script = contentof(QStringLiteral(KELDO_SOURCE_DIR "/scripts/run"));
    QVERIFY(script.contains("cmake --build \"$root/build\" --parallel \"$(nproc)\" --target program\n"));
    QCOMPARE(script.count("cmake --build"), 1);
    // The old folder's data comes over, or the run stops, before anything is built or installed.
    const qsizetype carry = script.indexOf("-DREFUSALS=OUTPUT -P \"$root/data/carryover.cmake\")\n");
    const qsizetype build = script.indexOf("cmake --build");
    const qsizetype install = script.indexOf("cmake --install \"$root/build\" --prefix \"$folder\"\n");
    QVERIFY(carry > 0 && build > carry && install > build);
    QVERIFY(script.contains("exec \"$folder/keldo\" \"$@\"\n"));

    const QStringList lines = commandsof("program");
    if (lines.isEmpty())
        QSKIP("needs a Ninja build");
    const QString commands = lines.join(u'\n');
    for (const char *needed :
         {"program/keldo", "program/Quorinpack.ocx", "program/quorinreg", "KELDO_Documentation.rtf"})
        QVERIFY2(commands.contains(QLatin1String(needed)), needed);
    // Nor the fresh copy of the shipped data that the tests start from.
    for (const char *unwanted : {"/tests/", "tst_", "/bench/", "keldo_testsupport", "/shipped"})
        QVERIFY2(!commands.contains(QLatin1String(unwanted)), unwanted);
}

// The build tree holds none of the agent's data: nothing in the whole build graph writes a data folder or
// letters folder beside the built program, and the data step makes only the tests' fresh copy.
void tst_programbuild::thebuildmakesnodata()
{
    const QStringList lines = commandsof("all");
    if (lines.isEmpty())
        QSKIP("needs a Ninja build");
    const QString step = QStringLiteral(KELDO_SOURCE_DIR "/data/makemissing.cmake");
    QStringList made;
    for (const QString &line : lines) {
        for (const QString &command : line.split(QStringLiteral(" && "))) {
            QVERIFY2(!command.contains(build + "/program/data") && !command.contains(build + "/program/letters"),
                     qPrintable(command));
            // A path with a space in it is quoted whole, "-DDEST=...".
            if (command.contains("-P " + step) || command.contains("-P \"" + step + "\"")) {
                const QString rest = command.section("-DDEST=", 1);
                made << rest.section(command.contains("\"-DDEST=") ? u'"' : u' ', 0, 0);
            }
        }
    }
    QCOMPARE(made, QStringList{QStringLiteral(KELDO_SHIPPED_DIR "/data")});
}

// Installed into a scratch folder, then the agent's work (every data file and template changed, files
// added, a write-ahead log beside its database) and a folder of an older release (every program file
// different), then installed again: the program's files are the install's again, the agent's are the
// very files they were, and only what was missing is made. The installed registry names the installed
// library, relative to its folder.
void tst_programbuild::installwritestheprogramandkeepstheagentsfiles()
{
    QTemporaryDir scratch;
    const QString folder = scratch.filePath("KELDO");
    QString output;
    QVERIFY2(install(folder, &output), qPrintable(output));
    const auto installed = programfoldersnapshot(folder);
    for (const QString &file : programfiles)
        QVERIFY2(installed.contains(file), qPrintable(file));
    QCOMPARE(QDir(folder + "/data").entryList({"*.mdb"}, QDir::Files).size(), 7);
    QCOMPARE(QDir(folder + "/letters").entryList({"*.rtf"}, QDir::Files).size(), 3);
    QVERIFY(QFileInfo(folder + "/keldo").isExecutable());

    const QByteArray registry = installed.value("components.reg").content;
    QVERIFY(registry.contains("@=\"Quorinpack.ocx\""));
    QVERIFY(!registry.contains(folder.toUtf8()) && !registry.contains(build.toUtf8()));

    for (const QString &file : installed.keys()) {
        if (programfiles.contains(file))
            QVERIFY(writefile(folder + "/" + file, "an older release's " + file.toUtf8()));
        else
            QVERIFY(writefile(folder + "/" + file, "the agent's change", QIODevice::Append));
    }
    QVERIFY(writefile(folder + "/data/P2025.FIL", "the agent's planner year"));
    QVERIFY(writefile(folder + "/data/messagedata.mdb-wal", "the agent's last changes"));
    QVERIFY(writefile(folder + "/letters/Open House.rtf", "the agent's own template"));
    const QStringList removed{"data/zipcodes.mdb", "data/garage.txt", "letters/Just Listed.rtf"};
    for (const QString &file : removed)
        QVERIFY(QFile::remove(folder + "/" + file));
    const auto agents = programfoldersnapshot(folder);

    QVERIFY2(install(folder, &output), qPrintable(output));
    const auto after = programfoldersnapshot(folder);
    QStringList expected = agents.keys() + removed;
    expected.sort();
    QCOMPARE(after.keys(), expected);
    for (const QString &file : after.keys()) {
        if (programfiles.contains(file) || (removed.contains(file) && !file.endsWith(".mdb")))
            QVERIFY2(after.value(file).content == installed.value(file).content, qPrintable(file));
        else if (!removed.contains(file))
            QVERIFY2(after.value(file) == agents.value(file), qPrintable(file));
    }
    // Last, as the library stays loaded: nothing may write it after this.
    QString error;
    QVERIFY2(keldo::ControlHost::create("Quorin_Timers.MTimer", nullptr, &error, folder), qPrintable(error));
}

void tst_programbuild::runrefusesplainlybeforewritinganything_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("said");
    QTest::newRow("a log without its database")
        << "orphan log"
        << "<folder>/data/messagedata.mdb-wal is the log of a messagedata.mdb that is not there: a new "
           "messagedata.mdb beside it would take in the old changes it holds. With KELDO closed, remove "
           "<folder>/data/messagedata.mdb-wal (or put its messagedata.mdb back), then run again.\nNothing was made.\n";
    QTest::newRow("KELDO runs on the old folder")
        << "old folder held"
        << "KELDO is already running with the data folder <root>/build/program/data. Close it first. Nothing was "
           "copied.\n";
}

// scripts/run, from a scratch repository holding it and the data steps (its setup a stand-in), on a
// program folder where the install would stop: it stops first, before it builds, with the reason as
// the plain sentences it is on its errors, and an exit status that says so; the folder stays as it was.
void tst_programbuild::runrefusesplainlybeforewritinganything()
{
    QFETCH(QString, situation);
    QFETCH(QString, said);
    QTemporaryDir scratch;
    const QString root = QDir(scratch.path()).canonicalPath() + "/repository";
    const QString folder = QDir(scratch.path()).canonicalPath() + "/KELDO";
    QVERIFY(QDir().mkpath(root + "/scripts") && QDir().mkpath(folder + "/data"));
    QVERIFY(QFile::copy(QStringLiteral(KELDO_SOURCE_DIR "/scripts/run"), root + "/scripts/run"));
    QVERIFY(writefile(root + "/scripts/setup", "#!/bin/sh\n"));
    for (const QString &script : {root + "/scripts/run", root + "/scripts/setup"})
        QVERIFY(QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner));
    QVERIFY(QFile::link(QStringLiteral(KELDO_SOURCE_DIR "/data"), root + "/data"));
    keldo::FileHold hold;
    if (situation == "orphan log") {
        QVERIFY(writefile(folder + "/data/messagedata.mdb-wal", "the old changes"));
    } else {
        QVERIFY(QDir().mkpath(root + "/build/program/data"));
        QVERIFY(writefile(root + "/build/program/data/listings.mdb", "the agent's old listings"));
        QCOMPARE(hold.take(root + "/build/program/data/keldo.lock"), keldo::FileHold::Take::taken);
    }
    const auto before = programfoldersnapshot(folder);

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KELDO_FOLDER", folder);
    environment.insert("PATH", QFileInfo(QStringLiteral(KELDO_CMAKE_COMMAND)).path() + ":" + environment.value("PATH"));
    run.setProcessEnvironment(environment);
    run.start(root + "/scripts/run", {});
    QVERIFY(run.waitForFinished(-1));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
    QCOMPARE(QString::fromLocal8Bit(run.readAllStandardError()),
             said.replace("<folder>", folder).replace("<root>", root));
    QCOMPARE(run.readAllStandardOutput(), QByteArray());
    QCOMPARE(programfoldersnapshot(folder), before);
    QVERIFY(!QFile::exists(root + "/build/build.ninja"));
}

// The sources at a path that reads as a pattern configure: every folder's files are found (the
// subsystems, the tests, the benchmarks, the data and the letters), and the data step run from there
// makes a whole program folder at such a path.
void tst_programbuild::sourcesatapathwithbrackets()
{
    if (QStandardPaths::findExecutable("ninja").isEmpty())
        QSKIP("needs Ninja");
    QTemporaryDir scratch;
    const QString base = scratch.filePath("KELDO [x] y");
    QVERIFY(QDir().mkpath(base));
    QVERIFY(QFile::link(QStringLiteral(KELDO_SOURCE_DIR), base + "/source"));
    QString output;
    QVERIFY2(keldo::test::runcmake({"-S", base + "/source", "-B", base + "/build", "-G", "Ninja"}, &output),
             qPrintable(output));
    const QByteArray graph = contentof(base + "/build/build.ninja");
    for (const QString &needed : {QStringLiteral("source/core/storage/database.cpp"),
                                  QStringLiteral("source/office/form1.cpp"), QStringLiteral("core_tst_datafolder"),
                                  QStringLiteral("bench_startup"), QStringLiteral("KELDO_Documentation.rtf"),
                                  QStringLiteral("Thank You.rtf"), QStringLiteral("source/data/schema/listings.sql")})
        QVERIFY2(graph.contains(needed.toUtf8()), qPrintable(needed));

    const QString folder = base + "/KELDO [office]";
    QVERIFY2(
        keldo::test::runcmake(
            {"-DFOLDER=" + folder, "-DSQLITE3=" KELDO_SQLITE3, "-P", base + "/source/data/installdata.cmake"}, &output),
        qPrintable(output));
    QCOMPARE(QDir(folder + "/data").entryList({"*.mdb"}, QDir::Files).size(), 7);
    QVERIFY(QFile::exists(folder + "/data/features.txt"));
    QCOMPARE(QDir(folder + "/letters").entryList({"*.rtf"}, QDir::Files).size(), 3);
}

QTEST_MAIN(tst_programbuild)
#include "tst_programbuild.moc"
