/*
 * Drives the manual viewer through openinstructions, its buttons and the main window's menu,
 * checking which file it shows, how a bad file is reported and how it prints. init installs a
 * PrintChoice as the program's dialogs, so message boxes and print dialogs go through it and land
 * in its calls list, which the tests read. The tests expect loadedform to keep returning the same
 * window across repeated opens, until the window is unloaded or deleted. cleanup unloads the
 * viewer so each test starts with none open.
 */
#include "core/printing/printer.h"
#include "core/richtext/richtextbox.h"
#include "core/storage/sharedstate.h"
#include "office/form1.h"
#include "office/instructions.h"

#include "support/nonfiles.h"
#include "support/pdftext.h"
#include "support/programfolder.h"
#include "support/scripteddialogs.h"

#include <QAction>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

using namespace keldo;

namespace {

// A print dialog in which the user picks a PDF file, or cancels when no file is set.
class PrintChoice : public test::ScriptedDialogs {
public:
    // Output file the dialog picks; an empty path means the user cancels and nothing is printed.
    QString path;
    // One entry per print dialog: whether the caller offered a print-selection choice.
    QList<bool> offeredselection;
    // One entry per print dialog: the printer's output file when the dialog opened, so a test can
    // see which printer it started on.
    QStringList startedon;
    // Records the call like any other dialog, then answers 'selection only' exactly when a
    // selection was offered, so an offered selection is printed alone. Returns false on an empty
    // path, as a cancelled dialog would; otherwise turns the printer to PDF output at path.
    bool printdialog(QWidget *, QPrinter *printer, bool offerselection, bool *selectiononly) override
    {
        calls.append({QStringLiteral("print"), QString(), QString()});
        offeredselection << offerselection;
        startedon << printer->outputFileName();
        if (selectiononly)
            *selectiononly = offerselection;
        if (path.isEmpty())
            return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return true;
    }
};

// Path of a file under the data folder of the shipped tree, whose root comes from the
// KELDO_SHIPPED_DIR build macro.
QString shipped(const QString &name)
{
    return QStringLiteral(KELDO_SHIPPED_DIR "/data/") + name;
}

} // namespace

class tst_instructions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsbothmanuals_data();
    void showsbothmanuals();
    void reusestheopenviewer();
    void reportsamissingfile();
    void prints_data();
    void prints();
    void exitfreestheviewer();
    void openedfromthemainwindow();

private:
    // Borrowed pointer to the dialogs the program owns after init; it is valid until cleanup
    // replaces them with nullptr.
    PrintChoice *m_dialogs = nullptr;
    // Scratch folder for made-up manuals and print output, shared by all tests and removed with
    // the test object.
    QTemporaryDir m_dir;
};

void tst_instructions::init()
{
    auto dialogs = std::make_unique<PrintChoice>();
    // The raw pointer is taken before the unique_ptr is moved away, so tests can still script and
    // read the dialogs the program now owns.
    m_dialogs = dialogs.get();
    setdialogs(std::move(dialogs));
    installfontsubstitutes();
}

void tst_instructions::cleanup()
{
    // Unloading here means the next test's open creates a new viewer rather than reusing this one.
    unloadform<instructions>();
    setdialogs(nullptr);
}

void tst_instructions::showsbothmanuals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("mentions");
    // Each row names a shipped manual and words that must appear in it, in any case.
    QTest::newRow("instructions") << "KELDO_Documentation.rtf"
                                  << QStringList{"Main Window", "Current Listings", "Preferences",
                                                 "Payment Calculator"};
    QTest::newRow("tutorial") << "KELDO_Tutorial.rtf"
                              << QStringList{"first day", "New Listing", "Close Listing", "reminder"};
}

void tst_instructions::showsbothmanuals()
{
    QFETCH(QString, file);
    QFETCH(QStringList, mentions);
    openinstructions(shipped(file));
    instructions *viewer = loadedform<instructions>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Documentation"));
    // No message may appear; on failure the recorded texts are printed.
    QVERIFY2(m_dialogs->calls.isEmpty(), qPrintable(m_dialogs->texts().join(u'\n')));
    const QString text = viewer->rtf1->text();
    for (const QString &mention : mentions)
        QVERIFY2(text.contains(mention, Qt::CaseInsensitive), qPrintable(mention));
    // Headings stand out from the text.
    QTextCursor cursor(viewer->rtf1->document());
    // QTextCursor::charFormat gives the format of the character before the cursor, so one step in
    // reads the first character, which is checked as a heading.
    cursor.movePosition(QTextCursor::NextCharacter);
    QVERIFY(cursor.charFormat().fontPointSize() > 12 || cursor.charFormat().fontWeight() > QFont::Normal);

    // A picture of each row's window is written to the temp folder, named after the data tag;
    // nothing here reads it back.
    const QString png = QDir::temp().filePath(QStringLiteral("keldo-instructions-%1.png").arg(QTest::currentDataTag()));
    viewer->grab().save(png);
}

void tst_instructions::reusestheopenviewer()
{
    openinstructions(shipped(QStringLiteral("KELDO_Documentation.rtf")));
    instructions *first = loadedform<instructions>();
    QVERIFY(first);
    const QString manual = first->rtf1->text();
    // Opening a second manual while one is shown must refill the same window.
    openinstructions(shipped(QStringLiteral("KELDO_Tutorial.rtf")));
    QCOMPARE(loadedform<instructions>(), first);
    QVERIFY(first->rtf1->text() != manual);
    QVERIFY(first->rtf1->text().contains(QStringLiteral("Tutorial"), Qt::CaseInsensitive));
}

void tst_instructions::reportsamissingfile()
{
    // A real manual is opened first so the viewer exists with text; the checks below show a failed
    // open empties it instead of keeping the old manual.
    openinstructions(shipped(QStringLiteral("KELDO_Documentation.rtf")));
    openinstructions(m_dir.filePath(QStringLiteral("gone.rtf")));
    instructions *viewer = loadedform<instructions>();
    QVERIFY(viewer && viewer->isVisible());
    QCOMPARE(viewer->rtf1->text(), QString());
    // calls counts every dialog since init, so it grows by exactly one per refused file: 1, 2, 3,
    // then 4.
    QCOMPARE(m_dialogs->calls.size(), 1);
    QCOMPARE(m_dialogs->calls[0].title, QStringLiteral("Error"));
    QVERIFY(m_dialogs->calls[0].text.contains(QStringLiteral("gone.rtf")));

    // A file that is not rich text is refused the same way.
    QFile plain(m_dir.filePath(QStringLiteral("plain.rtf")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("just words");
    plain.close();
    openinstructions(plain.fileName());
    QCOMPARE(viewer->rtf1->text(), QString());
    QCOMPARE(m_dialogs->calls.size(), 2);

    // So is a pipe, at once rather than waiting for something to write to it.
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.rtf"));
    QVERIFY(test::makenonfile(pipe, QStringLiteral("pipe")));
    openinstructions(pipe);
    QCOMPARE(m_dialogs->calls.size(), 3);
    QVERIFY(m_dialogs->calls[2].text.contains(pipe));

    // A manual whose text lies deeper than the reader keeps is named, not shown as an empty page.
    QFile deep(m_dir.filePath(QStringLiteral("deep.rtf")));
    QVERIFY(deep.open(QIODevice::WriteOnly));
    // 300 opening braces before the text and 300 closing ones after it, inside the outer rtf
    // group, nest the words 301 groups deep.
    deep.write("{\\rtf1 " + QByteArray(300, '{') + "Main Window" + QByteArray(300, '}') + "}");
    deep.close();
    openinstructions(deep.fileName());
    QCOMPARE(m_dialogs->calls.size(), 4);
    // The message is fixed word for word, with the file path put in for %1.
    QCOMPARE(m_dialogs->calls[3].text,
             QStringLiteral("The document %1 cannot be shown: The file's groups nest too deeply to be read.")
                 .arg(deep.fileName()));
}

void tst_instructions::prints_data()
{
    QTest::addColumn<int>("selectionstart");
    QTest::addColumn<int>("selectionend");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("printed");

    // A cursor from 0 to 0 selects nothing, so the whole document prints.
    QTest::newRow("whole document") << 0 << 0 << false << "Alpha Beta Gamma Delta";
    // The text is 'Alpha Beta', a paragraph break at 10, then 'Gamma Delta' from 11; 6 to 16
    // covers 'Beta', the break and 'Gamma', which the PDF reads back as 'Beta Gamma'.
    QTest::newRow("selection only") << 6 << 16 << false << "Beta Gamma";
    // Same selection, but the dialog is cancelled, so no PDF is expected.
    QTest::newRow("cancelled") << 6 << 16 << true << "";
}

void tst_instructions::prints()
{
    QFETCH(int, selectionstart);
    QFETCH(int, selectionend);
    QFETCH(bool, cancel);
    QFETCH(QString, printed);
    QFile file(m_dir.filePath(QStringLiteral("manual.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({\rtf1{\fonttbl{\f0 Arial;}}\f0 Alpha Beta\par Gamma Delta\par})");
    file.close();
    openinstructions(file.fileName());
    instructions *viewer = loadedform<instructions>();
    QTextCursor cursor = viewer->rtf1->textCursor();
    cursor.setPosition(selectionstart);
    cursor.setPosition(selectionend, QTextCursor::KeepAnchor);
    viewer->rtf1->setTextCursor(cursor);

    const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    // An empty path makes PrintChoice cancel.
    m_dialogs->path = cancel ? QString() : pdf;
    // The dialog starts on the program's printer; the job goes where the dialog says, and the
    // program's printer stays as it was.
    const QString programpdf = m_dir.filePath(QStringLiteral("program.pdf"));
    // The program's printer writes PDF to program.pdf; its backend's address is kept to check
    // afterwards that the backend object was not replaced.
    setprinterbackend(pdfbackend(programpdf));
    const PrintBackend *programprinter = &printer().backend();

    QTest::mouseClick(viewer->Command1, Qt::LeftButton);
    // Selection is offered only when the cursor selects something: false for the whole-document
    // row, true for the other two.
    QCOMPARE(m_dialogs->offeredselection, QList<bool>{selectionend > selectionstart});
    QCOMPARE(m_dialogs->calls.size(), 1); // the dialog, and no message after it
    QCOMPARE(QFile::exists(pdf), !cancel);
    if (!cancel)
        QCOMPARE(test::pdftext(pdf), printed);
    // The dialog opened on the program's printer file, yet that file is never written: the job
    // goes only where the dialog chose.
    QCOMPARE(m_dialogs->startedon, QStringList{programpdf});
    QVERIFY(!QFile::exists(programpdf));
    QCOMPARE(&printer().backend(), programprinter);
}

void tst_instructions::exitfreestheviewer()
{
    openinstructions(shipped(QStringLiteral("KELDO_Tutorial.rtf")));
    instructions *viewer = loadedform<instructions>();
    QVERIFY(viewer);
    QTest::mouseClick(viewer->Command2, Qt::LeftButton);
    // Posted DeferredDelete events are run here, so a viewer waiting for deletion is gone before
    // loadedform is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!loadedform<instructions>());
}

void tst_instructions::openedfromthemainwindow()
{
    // Messages during this test are recorded by the folder's dialogs, which must still be empty at
    // the end.
    test::ProgramFolder folder;
    Form1 &main = form<Form1>();
    // The tutorial menu action opens the viewer; the manual menu action then reuses that same
    // window.
    main.mviewtutorial->trigger();
    instructions *viewer = loadedform<instructions>();
    QVERIFY(viewer && viewer->isVisible());
    QVERIFY(viewer->rtf1->text().contains(QStringLiteral("KELDO Tutorial")));
    main.mviewinstr->trigger();
    QCOMPARE(loadedform<instructions>(), viewer);
    QVERIFY(viewer->rtf1->text().contains(QStringLiteral("KELDO Instructions")));
    QVERIFY(folder.dialogs().calls.isEmpty());
    // Both windows are unloaded here because cleanup unloads only the viewer.
    unloadform<instructions>();
    unloadform<Form1>();
}

QTEST_MAIN(tst_instructions)
#include "tst_instructions.moc"
