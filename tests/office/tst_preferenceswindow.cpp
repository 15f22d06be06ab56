/*
 * Tests for the preferences window: how it loads the preference_table row and the pick-list text
 * files into its boxes, how Save writes them back, and how it handles unreadable lists, failed row
 * writes, the password and closing. Each test makes a fresh test::ProgramFolder and opens the
 * window with form<preferences>(). It types into the widgets or clicks the buttons, then checks
 * three things: the files' bytes, the row read back by SQL, and the dialogs the folder records. An
 * empty dialog record means the step raised no box.
 */
#include "core/storage/password.h"
#include "core/storage/preferences.h"
#include "core/storage/sharedstate.h"
#include "office/form1.h"
#include "office/preferenceswindow.h"

#include "support/focusselection.h"
#include "support/programfolder.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace keldo;

namespace {

// Returns "<missing>" when the file cannot be opened, so a file that is gone fails a comparison
// with any expected content, even an empty one.
QByteArray filebytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Truncate replaces the folder's own copy of the file entirely; a failed open marks the test
// failed through QVERIFY and returns from this helper only.
void writebytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The field name is pasted into the query text, so it must be a plain column name; the value comes
// back as text, so numbers compare as strings such as "1".
QString prefvalue(test::ProgramFolder &folder, const QString &field)
{
    return folder.sqlvalue("database.mdb", "SELECT " + field + " FROM preference_table").toString();
}

} // namespace

class tst_preferenceswindow : public QObject {
    Q_OBJECT

private slots:
    // Stored values are trimmed for display (' 1.5 ' shows as "1.5"). The password box stays empty
    // even with protection on, so the stored hash is never shown.
    void loadFillsBoxes()
    {
        test::ProgramFolder folder;
        folder.sql("database.mdb",
                   "UPDATE preference_table SET tmargin = ' 1.5 ', p_bdayschedule = 2, "
                   "salespersonname = 'Pat Agent', p_expire = '45', p_passwordprotect = 1, "
                   "p_password = ?",
                   {hashpassword("secret")});
        // Blank and whitespace-only lines are dropped and CRLF becomes LF: these bytes show as
        // "Brick\nFrame\n".
        writebytes(folder.datapath("construction.txt"), "Brick\r\n\r\n   \r\nFrame\r\n");
        // Commas split a line into entries, but a quoted entry keeps its comma: two lines give the
        // three entries "Attached", "Detached" and "Two, heated".
        writebytes(folder.datapath("garage.txt"), "Attached, Detached\r\n\"Two, heated\"\r\n");
        preferences &window = form<preferences>();
        QVERIFY(window.loaded());
        QCOMPARE(window.windowTitle(), QString("Preferences"));
        QVERIFY(window.pref_bdayschedule[2]->isChecked());
        QCOMPARE(window.pref_bdayschedule[1]->text(), QString("Prompt Each Time"));
        QCOMPARE(window.pref_tmargin->text(), QString("1.5"));
        QCOMPARE(window.pref_expire->text(), QString("45"));
        QCOMPARE(window.salesperson1->text(), QString("Pat Agent"));
        QVERIFY(window.passwordprotect->isChecked());
        QVERIFY(window.thepassword->text().isEmpty());
        QCOMPARE(window.thepassword->echoMode(), QLineEdit::Password);
        QCOMPARE(window.construction->toPlainText(), QString("Brick\nFrame\n"));
        QCOMPARE(window.garage->toPlainText(), QString("Attached\nDetached\nTwo, heated\n"));
        // Feature captions come from the shared state, in 22 boxes indexed 0 to 21; each box is
        // also findable by an object name such as feature_21.
        QCOMPARE(window.feature[0]->text(), state().features[0]);
        QCOMPARE(window.feature[21]->text(), state().features[21]);
        QVERIFY(!window.feature[21]->text().isEmpty());
        QCOMPARE(window.findChild<QLineEdit *>("feature_21"), window.feature[21]);
        QCOMPARE(window.Command1->text(), QString("&Save Preferences"));
        QCOMPARE(window.Command2->text(), QString("E&XIT"));
    }

    // What Save writes: the pick-list files and the features file byte for byte, the row's fields.
    void saveWritesFilesAndRow()
    {
        // The date and time given here become the folder's clock, and Save records that date as
        // the row's lastdate, checked below.
        test::ProgramFolder folder(true, QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
        preferences &window = form<preferences>();
        // On save each line is trimmed but inner empty lines are kept, so this text is written as
        // "Brick\r\n\r\nFrame\r\n".
        window.construction->setPlainText("  Brick\n\nFrame  ");
        // A trailing newline becomes an empty last line: "Full\nCrawl space\n" is written with an
        // extra "\r\n" at the end.
        window.basement->setPlainText("Full\nCrawl space\n");
        window.pref_tmargin->setText(" 0.75 ");
        window.pref_labeladjust->setText("-0.1");
        window.pref_customer->setText("about 20");
        window.salesperson1->setText("  Chris Seller ");
        window.pref_bdayschedule[0]->setChecked(true);
        window.passwordprotect->setChecked(true);
        // Each feature is written trimmed and quoted on its own line; the cleared one becomes a
        // line holding only "".
        for (int i = 0; i < 22; ++i)
            window.feature[i]->setText(QString(" Feature %1 ").arg(i));
        window.feature[3]->clear();
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        // A good save raises no box and leaves the window loaded.
        QVERIFY(folder.dialogs().calls.isEmpty());
        QVERIFY(loadedform<preferences>());

        QCOMPARE(filebytes(folder.datapath("construction.txt")), QByteArray("Brick\r\n\r\nFrame\r\n"));
        QCOMPARE(filebytes(folder.datapath("basement.txt")), QByteArray("Full\r\nCrawl space\r\n\r\n"));
        QByteArray features;
        for (int i = 0; i < 22; ++i)
            features += i == 3 ? QByteArray("\"\"\r\n") : QString("\"Feature %1\"\r\n").arg(i).toLatin1();
        QCOMPARE(filebytes(folder.datapath("features.txt")), features);

        QCOMPARE(prefvalue(folder, "tmargin"), QString("0.75"));
        QCOMPARE(prefvalue(folder, "labeladjust"), QString("-0.1"));
        QCOMPARE(prefvalue(folder, "p_customer"), QString("about 20"));
        QCOMPARE(prefvalue(folder, "salespersonname"), QString("Chris Seller"));
        QCOMPARE(prefvalue(folder, "p_bdayschedule"), QString("0"));
        QCOMPARE(prefvalue(folder, "p_passwordprotect"), QString("1"));
        QCOMPARE(prefvalue(folder, "lastdate"), QString("2025-06-16"));
        // The captions in memory change only at the next load.
        QVERIFY(state().features[3] != QString());
    }

    // Pick lists first, then the row, then the features: a row that cannot be written ends the
    // save with the pick lists written and the features not.
    void saveOrder()
    {
        test::ProgramFolder folder;
        const QByteArray features = filebytes(folder.datapath("features.txt"));
        preferences &window = form<preferences>();
        // The trigger makes every update of the row fail with the message 'disk is full', which
        // the Error box is expected to quote.
        folder.sql("database.mdb", "CREATE TRIGGER refuse BEFORE UPDATE ON preference_table "
                                   "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
        window.garage->setPlainText("Carport");
        window.feature[0]->setText("Changed");
        window.pref_tmargin->setText("9");
        // EXIT saves before it closes. The row fails after the garage file is already written, so
        // features.txt keeps its old bytes and tmargin keeps 1.
        QTest::mouseClick(window.Command2, Qt::LeftButton); // EXIT: save, then close
        QCOMPARE(filebytes(folder.datapath("garage.txt")), QByteArray("Carport\r\n"));
        QCOMPARE(filebytes(folder.datapath("features.txt")), features);
        QCOMPARE(prefvalue(folder, "tmargin"), QString("1"));
        QCOMPARE(folder.dialogs().calls.size(), 1);
        QCOMPARE(folder.dialogs().calls[0].title, QString("Error"));
        QVERIFY(folder.dialogs().calls[0].text.contains("disk is full"));
        QVERIFY(loadedform<preferences>()); // kept open: nothing typed is lost
    }

    // A pick list that is there but cannot be read is named, shown empty, and left as it is by a
    // Save that did not touch it; typed in, it is written.
    void unreadablelistisnamedandkept()
    {
        test::ProgramFolder folder;
        // A file one byte over 1 MiB is treated by the window as unreadable, and it names the path
        // in a box at load.
        const QByteArray large((1 << 20) + 1, 'a');
        writebytes(folder.datapath("garage.txt"), large);
        preferences &window = form<preferences>();
        QVERIFY(window.loaded());
        QCOMPARE(folder.dialogs().calls.size(), 1);
        QVERIFY2(folder.dialogs().calls[0].text.startsWith("Cannot read " + folder.datapath("garage.txt")),
                 qPrintable(folder.dialogs().calls[0].text));
        QCOMPARE(window.garage->toPlainText(), QString());
        QVERIFY(!window.construction->toPlainText().isEmpty());

        // Clears the load's box, so the checks that follow see only what Save raises.
        folder.dialogs().reset();
        window.basement->setPlainText("Full");
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        QVERIFY(folder.dialogs().calls.isEmpty());
        // Save leaves an unreadable list that nobody typed into as it was; once text is typed in,
        // the next Save overwrites it.
        QVERIFY(filebytes(folder.datapath("garage.txt")) == large);
        QCOMPARE(filebytes(folder.datapath("basement.txt")), QByteArray("Full\r\n"));

        window.garage->setPlainText("Carport");
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        QCOMPARE(filebytes(folder.datapath("garage.txt")), QByteArray("Carport\r\n"));
    }

    // A password of only spaces keeps the old hash. "  New Secret " is stored hashed, not as text,
    // and the check accepts "new secret". The inner block ends the window reference before
    // unloadform.
    void password()
    {
        test::ProgramFolder folder;
        const QString old = hashpassword("old one");
        folder.sql("database.mdb", "UPDATE preference_table SET p_password = ?", {old});
        {
            preferences &window = form<preferences>();
            window.thepassword->setText("   ");
            QVERIFY(window.save());
            QCOMPARE(prefvalue(folder, "p_password"), old);
            window.thepassword->setText("  New Secret ");
            QVERIFY(window.save());
        }
        const QString stored = prefvalue(folder, "p_password");
        QVERIFY(ishashedpassword(stored));
        QVERIFY(!stored.contains("SECRET", Qt::CaseInsensitive));
        QVERIFY(checkpassword(stored, "new secret"));
        QVERIFY(!checkpassword(stored, "old one"));
        unloadform<preferences>();
        // A freshly loaded window shows an empty password box again, whatever was saved.
        QVERIFY(form<preferences>().thepassword->text().isEmpty());
    }

    // EXIT saves and the close box discards; both bring the main window forward; the next opening
    // reads the files again.
    void exitAndCloseBox()
    {
        // The close box discards the typed margin, deletes the window (the QPointer goes null) and
        // shows the main window; the row keeps lmargin 1.
        test::ProgramFolder folder;
        Form1 &main = form<Form1>();
        QPointer<preferences> window(&form<preferences>());
        window->show();
        window->pref_lmargin->setText("2");
        window->close();
        QTRY_VERIFY(!window);
        QVERIFY(main.isVisible());
        QCOMPARE(prefvalue(folder, "lmargin"), QString("1"));

        // Hiding the main window first makes the later visibility check prove that EXIT brings it
        // forward too.
        main.hide();
        window = &form<preferences>();
        QCOMPARE(window->pref_lmargin->text(), QString("1"));
        window->show();
        window->pref_lmargin->setText("2");
        QTest::mouseClick(window->Command2, Qt::LeftButton);
        QTRY_VERIFY(!window);
        QVERIFY(main.isVisible());
        QCOMPARE(prefvalue(folder, "lmargin"), QString("2"));
        // The next form<preferences>() is a new window that reads the saved value 2.
        QCOMPARE(form<preferences>().pref_lmargin->text(), QString("2"));
    }

    // The nine number boxes select their text on focus; the expiry box and the others do not.
    void numberBoxesSelect()
    {
        test::ProgramFolder folder;
        preferences &window = form<preferences>();
        // The window must be active before setFocus takes effect; the selection then appears
        // later, hence QTRY_COMPARE.
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.pref_bday->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(window.pref_bday->selectedText(), window.pref_bday->text());
        window.pref_expire->setFocus(Qt::MouseFocusReason);
        // The expiry box has non-empty text, so after this short wait an empty selection shows it
        // did not select on focus.
        QTest::qWait(20);
        QVERIFY(!window.pref_expire->text().isEmpty());
        QCOMPARE(window.pref_expire->selectedText(), QString());

        // Of all the window's boxes (features, password, name, pick lists), only the nine.
        QCOMPARE(test::boxesselectingonfocus(&window),
                 (QStringList{"pref_bday", "pref_bmargin", "pref_customer", "pref_inmarket", "pref_labeladjust",
                              "pref_lmargin", "pref_prospect", "pref_rmargin", "pref_tmargin"}));
    }
};

// QTEST_MAIN builds the application and runs each private slot as a test; the moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_preferenceswindow)
#include "tst_preferenceswindow.moc"
