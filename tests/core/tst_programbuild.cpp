// scripts/run builds what the program folder takes (the program, the timer library with its registration
// tool, the manuals), and no test program or benchmark; then it installs them into the agent's program
// folder, outside the build tree. No step of the build makes or writes the agent's data: the install
// writes the program's own files anew and makes in data/ and letters/ only what is missing.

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
};

void tst_programbuild::runbuildsandinstallstheprogram()
{
    const QByteArray script = contentof(QStringLiteral(KELDO_SOURCE_DIR "/scripts/run"));
    QVERIFY(script.contains("cmake --build \"$root/build\" --parallel \"$(nproc)\" --target program\n"));
    QCOMPARE(script.count("cmake --build"), 1);
    // The old folder's data comes over before the install would make new databases.
    const qsizetype carry = script.indexOf("-P \"$root/data/carryover.cmake\"\n");
    const qsizetype install = script.indexOf("cmake --install \"$root/build\" --prefix \"$folder\"\n");
    QVERIFY(carry > 0 && install > carry);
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
            if (command.contains("-P " + step))
                made << command.section("-DDEST=", 1).section(u' ', 0, 0);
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
    const auto installed = snapshot(folder);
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
    const auto agents = snapshot(folder);

    QVERIFY2(install(folder, &output), qPrintable(output));
    const auto after = snapshot(folder);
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

QTEST_MAIN(tst_programbuild)
#include "tst_programbuild.moc"
