#include "core/printing/printer.h"
#include "core/storage/sharedstate.h"
#include "office/security.h"
#include "programfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace keldo;

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void protectionoffshowsthemainwindow();
    void protectiononwaitsforthepassword_data();
    void protectiononwaitsforthepassword();
    void wrongpasswordallowsanothertry();
    void missingdatabasestopsstartup();
    void unwritabledatastopsstartup_data();
    void unwritabledatastopsstartup();
    void labeltable_data();
    void labeltable();
    void chosenprinterisrestored_data();
    void chosenprinterisrestored();

private:
    static bool mainwindowshown()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "Form1" && w->isVisible())
                return true;
        }
        return false;
    }
    static void protect(test::ProgramFolder &folder, const QString &stored)
    {
        folder.sql("database.mdb", "UPDATE preference_table SET p_passwordprotect = 1, p_password = ?", {stored});
    }
};

void TestStartup::protectionoffshowsthemainwindow()
{
    test::ProgramFolder folder(false);
    QVERIFY(startup(folder.path()));
    QVERIFY(mainwindowshown());
    QVERIFY(!form<security>().isVisible());
    QVERIFY(state().listings_firstload && state().sold_firstload);
    QVERIFY(!state().listings_newrecord);
}

void TestStartup::protectiononwaitsforthepassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::newRow("same text") << "Open Sesame"
                               << "Open Sesame";
    QTest::newRow("other case and blanks") << "Open Sesame"
                                           << "  open SESAME ";
    QTest::newRow("empty stored, blanks typed") << ""
                                                << "   ";
}

void TestStartup::protectiononwaitsforthepassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    test::ProgramFolder folder(false);
    protect(folder, stored);
    QVERIFY(startup(folder.path()));
    security &window = form<security>();
    QVERIFY(window.isVisible());
    QVERIFY(!mainwindowshown());
    QCOMPARE(window.windowTitle(), QString("Enter Password"));
    window.password->setText(typed);
    QTest::keyClick(window.password, Qt::Key_Return);
    QVERIFY(mainwindowshown());
    QVERIFY(!window.isVisible());
    QVERIFY(folder.dialogs().calls.isEmpty());
}

void TestStartup::wrongpasswordallowsanothertry()
{
    test::ProgramFolder folder(false);
    protect(folder, "tulip");
    QVERIFY(startup(folder.path()));
    security &window = form<security>();
    for (int attempt = 0; attempt < 3; ++attempt) {
        window.password->setText("rose");
        window.Command1->click();
        QVERIFY(window.password->text().isEmpty());
        QVERIFY(!mainwindowshown());
    }
    QCOMPARE(folder.dialogs().texts(), QStringList(3, "Message: Incorrect Password"));
    window.password->setText("TULIP");
    window.Command1->click();
    QVERIFY(mainwindowshown());
}

void TestStartup::missingdatabasestopsstartup()
{
    test::ProgramFolder folder(false);
    QVERIFY(QFile::remove(folder.datapath("messagedata.mdb")));
    QVERIFY(!startup(folder.path()));
    QVERIFY(state().programended);
    QCOMPARE(state().exitcode, 1);
    for (const Database *db : {&state().pref_db, &state().listings_db, &state().address_db, &state().prospect_db,
                               &state().sold_db, &state().zipcode_db})
        QVERIFY(db->isopen());
    QVERIFY(!state().message_db.isopen());
    QVERIFY(!QFile::exists(folder.datapath("messagedata.mdb")));
    QCOMPARE(folder.dialogs().calls.size(), 1);
    QCOMPARE(folder.dialogs().calls.first().title, QString("Error"));
    QVERIFY(folder.dialogs().calls.first().text.contains("messagedata.mdb"));
    QVERIFY(!mainwindowshown());
}

// What cannot be written is found at start-up, named, and said to be read-only; a folder where a
// database belongs is reported as such.
void TestStartup::unwritabledatastopsstartup_data()
{
    QTest::addColumn<QString>("what"); // under data/
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("says");
    QTest::newRow("read-only database") << "listings.mdb"
                                        << "readonly"
                                        << "listings.mdb: the file is read-only";
    QTest::newRow("read-only data folder") << ""
                                           << "readonly"
                                           << "data: the data folder is read-only";
    QTest::newRow("folder in place of a database") << "messagedata.mdb"
                                                   << "folder"
                                                   << "messagedata.mdb: it is a folder, not a database file";
}

void TestStartup::unwritabledatastopsstartup()
{
    QFETCH(QString, what);
    QFETCH(QString, fault);
    QFETCH(QString, says);
    test::ProgramFolder folder(false);
    const QString path = what.isEmpty() ? folder.path() + "/data" : folder.datapath(what);
    const QFileDevice::Permissions before = QFile::permissions(path);
    if (fault == "folder") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    } else {
        QVERIFY(QFile::setPermissions(path, before
                                                & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser
                                                    | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    }
    const bool started = startup(folder.path());
    QFile::setPermissions(path, before);
    QVERIFY(!started);
    QVERIFY(state().programended);
    QCOMPARE(folder.dialogs().calls.size(), 1);
    QCOMPARE(folder.dialogs().calls.first().title, QString("Error"));
    QVERIFY2(folder.dialogs().calls.first().text.contains(says), qPrintable(folder.dialogs().calls.first().text));
    QVERIFY(!mainwindowshown());
}

void TestStartup::labeltable_data()
{
    QTest::addColumn<int>("label");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::newRow("first") << 1 << 1 << 1;
    QTest::newRow("end of first row") << 3 << 3 << 1;
    QTest::newRow("second row") << 4 << 1 << 2;
    QTest::newRow("last") << 30 << 3 << 10;
}

void TestStartup::labeltable()
{
    QFETCH(int, label);
    QFETCH(int, column);
    QFETCH(int, row);
    test::ProgramFolder folder;
    QCOMPARE(int(state().labelcol[label]), column);
    QCOMPARE(int(state().labelrow[label]), row);
}

// The printer chosen in an earlier run is the printer again, without overwriting that run's printout;
// a choice whose folder is gone leaves the printer start-up found.
void TestStartup::chosenprinterisrestored_data()
{
    QTest::addColumn<QString>("remembered"); // under the program folder
    QTest::addColumn<bool>("restored");
    QTest::newRow("pdf file of the last run") << "printout.pdf" << true;
    QTest::newRow("pdf folder gone") << "gone/printout.pdf" << false;
}

void TestStartup::chosenprinterisrestored()
{
    QFETCH(QString, remembered);
    QFETCH(bool, restored);
    test::ProgramFolder folder(false);
    const QString earlier = folder.path() + "/" + remembered;
    QFile file(earlier);
    if (restored)
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("last run") == 8);
    file.close();
    QPrinter chosen;
    chosen.setOutputFormat(QPrinter::PdfFormat);
    chosen.setOutputFileName(earlier);
    rememberprinter(chosen);
    setprinterbackend(noprinterbackend());

    QVERIFY(startup(folder.path()));
    if (!restored) {
        QVERIFY(!printer().backend().available());
        return;
    }
    QCOMPARE(printer().backend().description(), "PDF file " + earlier);
    printer().print("this run");
    QVERIFY(printer().enddoc());
    QCOMPARE(pdfbackendlastfile(printer().backend()), folder.path() + "/printout (2).pdf");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("last run"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
