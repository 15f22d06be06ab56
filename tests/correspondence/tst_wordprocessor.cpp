/*
 * Tests the word processor: a frame (frmMain) holding MDI documents (frmDocument), each with a
 * RichTextBox, along with its menus, toolbar, file commands, merge tags, clipboard and printing.
 * init() gives every test a fresh program folder, a WordDialogs object installed as the dialog
 * service, a counter for the main-window forwarder, and a settings file in a temporary folder that
 * is deleted before each test, so the frame's placement always starts from defaults. A test queues
 * its answers in m_dialogs before triggering the command that asks, and afterwards checks the
 * recorded calls through kinds(). The placement is stored in twips, at 15 twips to a pixel.
 */
#include "core/printing/printer.h"
#include "core/richtext/richtextbox.h"
#include "core/richtext/rtfreader.h"
#include "core/richtext/rtfwriter.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "core/ui/windowservices.h"
#include "correspondence/wordprocessor/frmdocument.h"
#include "correspondence/wordprocessor/frmmain.h"
#include "office/form1.h"

#include "support/filesizelimit.h"
#include "support/nonfiles.h"
#include "support/pdftext.h"
#include "support/programfolder.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace keldo;
using Answer = DialogService::Answer;

namespace {

// Scripted dialogs that also keep where the file dialogs started and what they listed, and print
// to the PDF file set in printto (a cancelled print dialog when it is empty).
class WordDialogs : public test::ScriptedDialogs {
public:
    // The starting folder of each open and save dialog, in the order they were shown.
    QStringList folders;
    QStringList filters;
    // Path of the PDF file the print dialog prints to; when it is empty, printdialog reports the
    // dialog as cancelled.
    QString printto;
    // One entry for each print dialog shown, telling whether a selection was offered.
    QList<bool> offeredselection;

    // Records the folder and filter, then leaves the answer to the queued script.
    QString openfile(QWidget *parent, const QString &title, const QString &folder, const QString &filter) override
    {
        folders << folder;
        filters << filter;
        return ScriptedDialogs::openfile(parent, title, folder, filter);
    }
    QString savefile(QWidget *parent, const QString &title, const QString &folder, const QString &filter) override
    {
        folders << folder;
        filters << filter;
        return ScriptedDialogs::savefile(parent, title, folder, filter);
    }
    bool printdialog(QWidget *, QPrinter *printer, bool offerselection, bool *selectiononly) override
    {
        // Logged with an empty title, so kinds() shows this call as "print " with a trailing
        // space.
        calls.append({QStringLiteral("print"), QString(), QString()});
        offeredselection << offerselection;
        // Acts as if the user chose All; printsselection shows that only the selection is printed
        // even so.
        if (selectiononly)
            *selectiononly = false; // the user picks All: the selection is printed all the same
        if (printto.isEmpty())
            return false;
        // PDF output lets the test read the printed text back from printto.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printto);
        return true;
    }
    // Each call reduced to "kind title", such as "save Save" or "message Error", in the order the
    // calls were made.
    QStringList kinds() const
    {
        QStringList out;
        for (const Call &call : calls)
            out << call.kind + QStringLiteral(" ") + call.title;
        return out;
    }
};

// Reads Settings/<key> from the KELDO user settings, which initTestCase points into the temporary
// folder; a key that was never written gives an invalid QVariant, which tests use to show that
// nothing was stored.
QVariant storedvalue(const QString &key)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KELDO"));
    return settings.value(QStringLiteral("Settings/") + key);
}

// Writes a value before the frame opens, so a test can feed the frame a stored placement, whether
// good or bad.
void store(const QString &key, const QVariant &value)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KELDO"));
    settings.setValue(QStringLiteral("Settings/") + key, value);
}

// "Dear " plain, "Friend" bold, then a centred italic paragraph "Regards".
void writeformatted(RichTextBox &box)
{
    box.clear();
    QTextCursor cursor(box.document());
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    cursor.insertText(QStringLiteral("Dear "), plain);
    cursor.insertText(QStringLiteral("Friend"), bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred);
    cursor.insertText(QStringLiteral("Regards"), italic);
    box.document()->setModified(false);
}

// The start is set first and the length counts from it.
void select(RichTextBox &box, int start, int length)
{
    box.setselstart(start);
    box.setsellength(length);
}

// A letter whose text lies inside groups nested deeper than the reader keeps.
QByteArray deeprtf()
{
    // Three hundred nested groups wrap the text; tests expect the reader to refuse the file rather
    // than show it without that part.
    return "{\\rtf1\\ansi " + QByteArray(300, '{') + "Dear Friend" + QByteArray(300, '}') + "}";
}

void writefile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// A letter with what a document and its box carry: fonts, a colour, tab stops, paragraph and
// character formats, and a picture (4 by 3 pixels).
QByteArray formattedletter()
{
    // A 4 by 3 picture saved as PNG and embedded in hex, so a reader can be checked to keep its
    // size.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // \deftab1440 sets the default tab stop to 1440 twips, which the box shows as 96 pixels; \cf1
    // selects the blue entry of the colour table.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}{\\colortbl;\\red0\\green0\\blue255;}"
           "\\deftab1440\n\\pard\\qc{\\b Dear} \\f1\\fs28 Friend\\f0\\fs24 ,\\par\n"
           "\\pard\\sa120\\tab{\\i\\ul Regards} \\cf1 blue\\cf0 {\\pict\\pngblip\\picw4\\pich3 "
           + png.toHex() + "}\\par}";
}

// A letter of so many paragraphs, long enough to be followed as it is read.
QByteArray longletter(int paragraphs)
{
    // Each paragraph reads as "Paragraph i of a long letter, bold and plain." once the braces are
    // gone, so the block count equals the paragraph count.
    QByteArray source = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
    for (int i = 1; i <= paragraphs; ++i)
        source += "\\pard Paragraph " + QByteArray::number(i) + " of a long letter, {\\b bold} and plain.\\par\n";
    return source + "}";
}

QByteArray filebytes(const QString &path)
{
    QFile file(path);
    // An empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString caption(const frmDocument *document)
{
    // Gives an empty string for a null document, so a test can compare the caption even when no
    // document is active.
    return document ? document->windowTitle() : QString();
}

} // namespace

class tst_wordprocessor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstopening();
    void menusandtoolbar();
    void closingwritesplacementandreopeningnumberson();
    void untouchedframewritesbackwhatwasread();
    void minimisedclosingwritesnothingmaximisedwritesitsplace();
    void badstoredvaluesgivedefaults_data();
    void badstoredvaluesgivedefaults();
    void placementoffeveryscreenmovesontoone();
    void boxfitsthewindow();
    void documentsfillthearea();

    void savethroughdialogs();
    void saveasandopen();
    void opencancelledandopenwithoutdocument();
    void failedopenleavesthedocument_data();
    void failedopenleavesthedocument();
    void failedwriteleavesthedocument();
    void cutsavekeepsthefile_data();
    void cutsavekeepsthefile();
    void deepfileisneitheropenednorwrittenover();
    void openshowswhatthereaderreads();
    void longletterisreadasidewithprogress();

    void savequestion_data();
    void savequestion();
    void framecloseasksforeachchangeddocument();
    void openintochangeddocumentasks();

    void addtagatthecaret();
    void addtagitems_data();
    void addtagitems();

    void toolbarfollowsselection_data();
    void toolbarfollowsselection();
    void formattingbuttons();

    void clipboardkeepsformatting();
    void clipboardkeysreachthemenu();
    void plaintextpastesplain();

    void printsselection();
    void printdialogoffersnopages_data();
    void printdialogoffersnopages();
    void failedprintisreported();
    void nodocumentcommandsdonothing();

    void rendersframe();
    void mainwindowbuttonandprogramend_data();
    void mainwindowbuttonandprogramend();

private:
    frmMain &openframe();

    // Lives for the whole test case and holds the redirected settings file.
    QTemporaryDir m_settings;
    // Rebuilt in init() and dropped in cleanup(), so every test has its own letters folder.
    std::unique_ptr<test::ProgramFolder> m_folder;
    // Not owned here: setdialogs takes the object, and the pointer is cleared in cleanup().
    WordDialogs *m_dialogs = nullptr;
    // Counts calls to the main-window forwarder; a count of 1 shows that the frame closed and
    // handed control back.
    int m_forwarded = 0;
};

void tst_wordprocessor::initTestCase()
{
    // Never the real user's settings.
    QVERIFY(m_settings.isValid());
    // Must run before any QSettings object is created, so every later read and write lands in the
    // temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    installfontsubstitutes();
}

void tst_wordprocessor::init()
{
    // Removes the file the redirected settings are written to, so stored placements never carry
    // over from one test to the next.
    QFile::remove(m_settings.filePath(QStringLiteral("KELDO.conf")));
    m_folder = std::make_unique<test::ProgramFolder>();
    auto dialogs = std::make_unique<WordDialogs>();
    m_dialogs = dialogs.get();
    setdialogs(std::move(dialogs));
    m_forwarded = 0;
    // Captures this, so cleanup() removes the forwarder before the next test installs its own.
    setmainwindowforwarder([this] { ++m_forwarded; });
    QGuiApplication::clipboard()->clear();
}

void tst_wordprocessor::cleanup()
{
    setmainwindowforwarder(nullptr);
    m_folder.reset();
    m_dialogs = nullptr;
}

// Opens the word processor, or brings it forward, and returns the loaded frame.
frmMain &tst_wordprocessor::openframe()
{
    openwordprocessor();
    frmMain *frame = loadedform<frmMain>();
    Q_ASSERT(frame);
    return *frame;
}

void tst_wordprocessor::firstopening()
{
    frmMain &frame = openframe();
    QCOMPARE(frame.windowTitle(), QStringLiteral("Word Processor"));
    QVERIFY(frame.isVisible());
    // 1000 and 6500 twips at 15 twips a pixel.
    QCOMPARE(frame.pos(), QPoint(67, 67));
    // 6500 / 15 = 433.3 gives 433, and 1000 / 15 = 66.7 gives 67 for the position, so the twips
    // are rounded to the nearest pixel.
    QCOMPARE(frame.size(), QSize(433, 433));
    QCOMPARE(frame.documents().size(), 1);
    QCOMPARE(caption(frame.activedocument()), QStringLiteral("Document 1"));
    QCOMPARE(frame.activedocument()->rtfText->document()->defaultFont().family(), QStringLiteral("Arial"));
    QCOMPARE(frame.activedocument()->rtfText->document()->defaultFont().pointSizeF(), 12.0);
    QCOMPARE(frame.sbStatusBar->objectName(), QStringLiteral("sbStatusBar"));
    QCOMPARE(frame.statuspanel->text(), QStringLiteral("Status"));
    QCOMPARE(frame.datepanel->text(), QStringLiteral("6/16/2025"));
    QCOMPARE(frame.timepanel->text(), QStringLiteral("9:00 AM"));

    // Opening again brings the same frame forward and adds no document.
    openwordprocessor();
    QCOMPARE(loadedform<frmMain>(), &frame);
    QCOMPARE(frame.documents().size(), 1);
    // Opening a document shows no dialog.
    QVERIFY(m_dialogs->calls.isEmpty());
}

void tst_wordprocessor::menusandtoolbar()
{
    frmMain &frame = openframe();
    // Each item is listed as "objectName|text|shortcut" and each separator as "-"; an item with no
    // shortcut ends in "|".
    const auto items = [&frame](QMenu *menu) {
        QStringList out;
        for (QAction *action : menu->actions())
            out << (action->isSeparator()
                        ? QStringLiteral("-")
                        : action->objectName() + u'|' + action->text() + u'|' + action->shortcut().toString());
        return out;
    };
    QCOMPARE(frame.menuBar()->actions().size(), 3);
    QCOMPARE(frame.mnuFile->title(), QStringLiteral("&File"));
    QCOMPARE(items(frame.mnuFile),
             QStringList({"mnuFileNew|&New|Ctrl+N", "mnuFileOpen|&Open...|Ctrl+O", "-", "mnuFileSave|&Save|",
                          "mnuFileSaveAs|Save &As...|", "-", "mnuFilePrint|&Print...|", "mnuFileExit|E&xit|"}));
    QCOMPARE(frame.mnuEdit->title(), QStringLiteral("&Edit"));
    QCOMPARE(items(frame.mnuEdit),
             QStringList({"mnuEditCut|Cu&t|Ctrl+X", "mnuEditCopy|&Copy|Ctrl+C", "mnuEditPaste|&Paste|Ctrl+V"}));
    QCOMPARE(frame.add_tag->title(), QStringLiteral("&Add Tag"));
    QCOMPARE(
        items(frame.add_tag),
        QStringList({"first_name|&First Name|", "last_name|&Last Name|", "address|&Address|",
                     "m_both|&Both First Names if they Exist, First Name if Not|", "city|&City|", "state|&State|",
                     "zip_code|&Zip Code|", "add_date|&Date|", "vehicle_make|&Make|", "vehicle_model|M&odel|",
                     "vehicle_year|&Year|", "m_businessname|&Business Name|", "m_salesperson|&Salesperson Name|"}));

    QStringList buttons;
    for (QAction *action : frame.tbToolBar->actions()) {
        // Buttons are keyed by their data string, the same key tbToolBar_ButtonClick and
        // toolbarbutton take.
        buttons << (action->isSeparator() ? QStringLiteral("-") : action->data().toString());
        if (!action->isSeparator()) {
            const QIcon icon = action->icon();
            QVERIFY2(!icon.isNull(), qPrintable(action->data().toString()));
            const QImage picture = icon.pixmap(16, 16).toImage();
            QCOMPARE(picture.size(), QSize(16, 16));
            // Something is drawn, and not everywhere.
            int inked = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    inked += qAlpha(picture.pixel(x, y)) > 0;
            // Between 11 and 255 of the 256 pixels are drawn, so the icon is neither blank nor a
            // filled square.
            QVERIFY2(inked > 10 && inked < 256, qPrintable(action->data().toString()));
        }
    }
    QCOMPARE(buttons, QStringList({"New", "Open", "Save", "-", "Print", "-", "Cut", "Copy", "Paste", "-", "Bold",
                                   "Italic", "Underline", "-", "Align Left", "Center", "Align Right"}));
    QCOMPARE(frame.tbToolBar->objectName(), QStringLiteral("tbToolBar"));
    QCOMPARE(frame.tbToolBar->iconSize(), QSize(16, 16));
}

void tst_wordprocessor::closingwritesplacementandreopeningnumberson()
{
    frmMain &frame = openframe();
    frame.newdocument();
    QCOMPARE(caption(frame.activedocument()), QStringLiteral("Document 2"));
    frame.move(100, 120);
    frame.resize(500, 400);
    // Exit hides the frame, hands back to the main window once and closes its documents. At 15
    // twips a pixel, 100, 120, 500 and 400 pixels are stored as 1500, 1800, 7500 and 6000.
    frame.mnuFileExit->trigger();
    QVERIFY(!frame.isVisible());
    QCOMPARE(m_forwarded, 1);
    QCOMPARE(storedvalue(QStringLiteral("MainLeft")).toString(), QStringLiteral("1500"));
    QCOMPARE(storedvalue(QStringLiteral("MainTop")).toString(), QStringLiteral("1800"));
    QCOMPARE(storedvalue(QStringLiteral("MainWidth")).toString(), QStringLiteral("7500"));
    QCOMPARE(storedvalue(QStringLiteral("MainHeight")).toString(), QStringLiteral("6000"));
    QVERIFY(frame.documents().isEmpty());

    // The same frame loads again where it was left, and the count runs on.
    openwordprocessor();
    QCOMPARE(loadedform<frmMain>(), &frame);
    QCOMPARE(frame.pos(), QPoint(100, 120));
    QCOMPARE(frame.size(), QSize(500, 400));
    QCOMPARE(frame.documents().size(), 1);
    QCOMPARE(caption(frame.activedocument()), QStringLiteral("Document 3"));
    QVERIFY(m_dialogs->calls.isEmpty());
}

void tst_wordprocessor::untouchedframewritesbackwhatwasread()
{
    // 1003 twips is no whole pixel: left alone, the frame keeps the stored text, not its pixels.
    store(QStringLiteral("MainLeft"), QStringLiteral("1003"));
    store(QStringLiteral("MainWidth"), QStringLiteral("7001"));
    frmMain &frame = openframe();
    frame.close();
    QCOMPARE(storedvalue(QStringLiteral("MainLeft")).toString(), QStringLiteral("1003"));
    // Keys that were never stored are written with their defaults, 1000 and 6500.
    QCOMPARE(storedvalue(QStringLiteral("MainTop")).toString(), QStringLiteral("1000"));
    QCOMPARE(storedvalue(QStringLiteral("MainWidth")).toString(), QStringLiteral("7001"));
    QCOMPARE(storedvalue(QStringLiteral("MainHeight")).toString(), QStringLiteral("6500"));
}

void tst_wordprocessor::minimisedclosingwritesnothingmaximisedwritesitsplace()
{
    store(QStringLiteral("MainLeft"), QStringLiteral("2000"));
    frmMain &frame = openframe();
    frame.move(300, 300);
    frame.setWindowState(Qt::WindowMinimized);
    // A minimised frame writes nothing on closing: MainLeft keeps 2000 and MainTop stays unset.
    frame.close();
    QVERIFY(!frame.isVisible());
    QCOMPARE(m_forwarded, 1);
    QCOMPARE(storedvalue(QStringLiteral("MainLeft")).toString(), QStringLiteral("2000"));
    QVERIFY(!storedvalue(QStringLiteral("MainTop")).isValid());

    // Shown again, it is a normal window at the stored place.
    openwordprocessor();
    QVERIFY(!frame.isMinimized());
    // 2000 / 15 = 133.3 gives x 133; y keeps the default 67.
    QCOMPARE(frame.pos(), QPoint(133, 67));

    // A maximised frame writes its maximised place and size.
    frame.showMaximized();
    // Lets the window system carry out the maximise before its geometry is read.
    QApplication::processEvents();
    const QRect maximised(frame.pos(), frame.size());
    QVERIFY(maximised.width() > 433);
    frame.close();
    // The maximised pixel geometry is stored multiplied by 15.
    QCOMPARE(storedvalue(QStringLiteral("MainLeft")).toInt(), maximised.x() * 15);
    QCOMPARE(storedvalue(QStringLiteral("MainTop")).toInt(), maximised.y() * 15);
    QCOMPARE(storedvalue(QStringLiteral("MainWidth")).toInt(), maximised.width() * 15);
    QCOMPARE(storedvalue(QStringLiteral("MainHeight")).toInt(), maximised.height() * 15);
}

void tst_wordprocessor::badstoredvaluesgivedefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");
    const QPoint pos(67, 67);
    const QSize size(433, 433);
    // Text, trailing letters, empty, infinite, zero and negative values all fall back to the
    // defaults.
    QTest::newRow("words") << "MainLeft"
                           << "left" << pos << size;
    QTest::newRow("number then words") << "MainTop"
                                       << "1500abc" << pos << size;
    QTest::newRow("empty") << "MainWidth"
                           << "" << pos << size;
    QTest::newRow("infinite") << "MainHeight"
                              << "1e999" << pos << size;
    QTest::newRow("zero width") << "MainWidth"
                                << "0" << pos << size;
    QTest::newRow("negative height") << "MainHeight"
                                     << "-300" << pos << size;
    // Blanks around a number are accepted: " 1500 " gives 100 pixels.
    QTest::newRow("blanks around a number") << "MainLeft"
                                            << " 1500 " << QPoint(100, 67) << size;
    // A fraction is rounded: 7499.6 / 15 = 499.97 gives a width of 500.
    QTest::newRow("fraction") << "MainWidth"
                              << "7499.6" << pos << QSize(500, 433);
}

void tst_wordprocessor::badstoredvaluesgivedefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    store(key, value);
    frmMain &frame = openframe();
    QCOMPARE(frame.pos(), pos);
    QCOMPARE(frame.size(), size);
    // What is written back reads as a number.
    frame.close();
    // Whatever was stored before, the value written back must parse as a whole number.
    bool number = false;
    storedvalue(key).toString().toInt(&number);
    QVERIFY(number);
}

void tst_wordprocessor::placementoffeveryscreenmovesontoone()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Left lies past the screen's right edge, top lies far above it and the width is three
    // screens; the frame must still end up wholly inside the available area.
    store(QStringLiteral("MainLeft"), QString::number((screen.right() + 2000) * 15));
    store(QStringLiteral("MainTop"), QStringLiteral("-90000"));
    store(QStringLiteral("MainWidth"), QString::number(screen.width() * 15 * 3));
    frmMain &frame = openframe();
    const QRect placed(frame.pos(), frame.size());
    QVERIFY2(
        screen.contains(placed),
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    // MainHeight was not stored, so the default height of 433 stays.
    QCOMPARE(frame.height(), 433);
}

void tst_wordprocessor::boxfitsthewindow()
{
    frmMain &frame = openframe();
    frmDocument *document = frame.activedocument();
    document->resize(300, 200);
    // 100 twips (7 pixels) in from each side; lines wrap 400 twips short of the box's width.
    QCOMPARE(document->rtfText->geometry(), QRect(7, 7, 286, 186));
    // The wrap margin is the box width in twips less 400: 286 × 15 − 400 = 3890.
    QCOMPARE(document->rtfText->rightmargin(), 286 * 15 - 400);
    // Too small for the box: it shrinks to nothing and nothing fails.
    document->resize(5, 5);
    // The box keeps a width of 1 and a margin of at least 1, so nothing is computed from a zero or
    // negative size.
    QCOMPARE(document->rtfText->width(), 1);
    QVERIFY(document->rtfText->rightmargin() >= 1);
}

// In the frame's first placement a document opens filling the document area, a new one as well, and
// both follow the area when the frame is resized; one the user made smaller stays as it is.
void tst_wordprocessor::documentsfillthearea()
{
    frmMain &frame = openframe();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // Documents are compared with the MDI area's viewport, which is the part they can fill.
    const QWidget *area = frame.findChild<QMdiArea *>()->viewport();
    const QMdiSubWindow *first = frame.findChild<QMdiArea *>()->subWindowList().value(0);
    QCOMPARE(first->geometry(), area->rect());
    QVERIFY(frame.activedocument()->rtfText->width() > area->width() * 9 / 10);
    frame.activedocument()->rtfText->settext(QStringLiteral("Dear Ann,\r\nThank you for letting us show your house "
                                                            "on Elm Street last Sunday; three families came by."));
    // Saved to the temporary folder only so the first placement can be looked at.
    QVERIFY(frame.grab().save(QDir::temp().filePath(QStringLiteral("keldo-wordprocessor-first.png"))));
    frame.mnuFileNew->trigger();
    QMdiSubWindow *second = frame.findChild<QMdiArea *>()->subWindowList().value(1);
    QCOMPARE(second->geometry(), area->rect());

    // The second document is made smaller by hand, so it should no longer follow the area.
    second->resize(200, 150);
    frame.resize(frame.size() + QSize(150, 100));
    // QTRY waits for the area's resize to reach the first document, which may happen after the
    // frame's own resize.
    QTRY_COMPARE(first->geometry(), area->rect());
    QCOMPARE(second->size(), QSize(200, 150));
}

void tst_wordprocessor::savethroughdialogs()
{
    frmMain &frame = openframe();
    frmDocument *document = frame.activedocument();
    document->rtfText->settext(QStringLiteral("Hello"));
    QVERIFY(document->changed());

    // Cancelled: nothing written, the caption and the changes stay.
    frame.mnuFileSave->trigger();
    QCOMPARE(m_dialogs->kinds(), QStringList{"save Save"});
    QCOMPARE(m_dialogs->folders, QStringList{lettersfolder()});
    QCOMPARE(m_dialogs->filters, QStringList{"All Files (*)"});
    QCOMPARE(caption(document), QStringLiteral("Document 1"));
    QVERIFY(document->changed());

    // A name without an extension is used as it is.
    const QString path = QDir(lettersfolder()).filePath(QStringLiteral("thanks"));
    // Clears the recorded calls, so the next kinds() shows only what this step asked.
    m_dialogs->reset();
    m_dialogs->answers << path;
    frame.tbToolBar_ButtonClick(QStringLiteral("Save"));
    QCOMPARE(m_dialogs->kinds(), QStringList{"save Save"});
    QCOMPARE(caption(document), path);
    QVERIFY(!document->changed());
    RichTextBox check;
    QVERIFY(check.loadfile(path));
    QCOMPARE(check.text(), QStringLiteral("Hello"));

    // The next Save writes to the caption's file without asking.
    document->rtfText->settext(QStringLiteral("Hello again"));
    m_dialogs->reset();
    frame.mnuFileSave->trigger();
    // A document that already has a file saves to it with no dialog.
    QVERIFY(m_dialogs->calls.isEmpty());
    QVERIFY(check.loadfile(path));
    QCOMPARE(check.text(), QStringLiteral("Hello again"));
}

void tst_wordprocessor::saveasandopen()
{
    frmMain &frame = openframe();
    frmDocument *document = frame.activedocument();
    writeformatted(*document->rtfText);
    const QString path = QDir(lettersfolder()).filePath(QStringLiteral("formatted.rtf"));
    m_dialogs->answers << path;
    frame.mnuFileSaveAs->trigger();
    QCOMPARE(m_dialogs->kinds(), QStringList{"save Save As"});
    QCOMPARE(caption(document), path);

    // Save As on a document with a file still asks, and moves the caption to the new file.
    const QString copy = QDir(lettersfolder()).filePath(QStringLiteral("copy"));
    m_dialogs->reset();
    m_dialogs->answers << copy;
    frame.mnuFileSaveAs->trigger();
    QCOMPARE(m_dialogs->kinds(), QStringList{"save Save As"});
    QCOMPARE(caption(document), copy);

    // Open into a new document: the file's formatting comes back, the caption is its path.
    frmDocument *second = frame.newdocument();
    m_dialogs->reset();
    m_dialogs->answers << copy;
    frame.mnuFileOpen->trigger();
    QCOMPARE(m_dialogs->kinds(), QStringList{"open Open"});
    QCOMPARE(m_dialogs->folders.last(), lettersfolder());
    QCOMPARE(m_dialogs->filters.last(), QStringLiteral("All Files (*)"));
    QCOMPARE(caption(second), copy);
    // The two paragraphs come back joined by \r\n.
    QCOMPARE(second->rtfText->text(), QStringLiteral("Dear Friend\r\nRegards"));
    QVERIFY(!second->changed());
    select(*second->rtfText, 5, 6);
    QCOMPARE(second->rtfText->selbold(), std::optional<bool>(true));
    // Only the horizontal bits of the alignment are compared, since the flags can carry other bits
    // too.
    QCOMPARE(second->rtfText->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
}

void tst_wordprocessor::opencancelledandopenwithoutdocument()
{
    frmMain &frame = openframe();
    frame.activedocument()->rtfText->settext(QStringLiteral("kept"));
    // Marking it unmodified keeps Open from asking about unsaved changes first, as
    // openintochangeddocumentasks shows it would.
    frame.activedocument()->rtfText->document()->setModified(false);
    frame.mnuFileOpen->trigger(); // cancelled
    QCOMPARE(frame.activedocument()->rtfText->text(), QStringLiteral("kept"));
    QCOMPARE(caption(frame.activedocument()), QStringLiteral("Document 1"));

    // With no document open, Open makes one first; its number is used even when the dialog is cancelled.
    frame.activedocument()->parentWidget()->close();
    QVERIFY(frame.documents().isEmpty());
    frame.mnuFileOpen->trigger();
    QCOMPARE(frame.documents().size(), 1);
    // The document that Open creates takes number 2 even though the file dialog is then cancelled.
    QCOMPARE(caption(frame.activedocument()), QStringLiteral("Document 2"));

    frame.activedocument()->parentWidget()->close();
    const QString letter = QDir(lettersfolder()).filePath(QStringLiteral("plain letter"));
    RichTextBox writer;
    writer.settext(QStringLiteral("From a file"));
    QVERIFY(writer.savefile(letter));
    m_dialogs->answers << letter;
    frame.tbToolBar_ButtonClick(QStringLiteral("Open"));
    QCOMPARE(frame.documents().size(), 1);
    QCOMPARE(caption(frame.activedocument()), letter);
    QCOMPARE(frame.activedocument()->rtfText->text(), QStringLiteral("From a file"));
    // Documents 1, 2 and then the one opened here, so the counter stands at 3 although the caption
    // is the file's path.
    QCOMPARE(frame.documentcounter(), 3);
}

void tst_wordprocessor::failedopenleavesthedocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: no such file, or the kind of non-file the name says
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "gone.rtf" << QByteArray() << "The file is missing.";
    QTest::newRow("not rich text") << "notes.txt" << QByteArray("just words") << "not a rich-text";
    QTest::newRow("groups nested too deeply") << "deep.rtf" << deeprtf() << "groups nest too deeply to be read";
    // Neither waited on nor read for ever.
    QTest::newRow("a pipe") << "pipe" << QByteArray() << "not a file";
    QTest::newRow("a link to /dev/zero") << "link to /dev/zero" << QByteArray() << "not a file";
}

void tst_wordprocessor::failedopenleavesthedocument()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // Only the part after the last '/' names the file, so "link to /dev/zero" is created in the
    // letters folder as "zero".
    const QString path = QDir(lettersfolder()).filePath(name.section(u'/', -1));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else if (test::nonfilekinds().contains(name)) {
        // Creates the special file named by the row, for the rows test::nonfilekinds() lists.
        QVERIFY(test::makenonfile(path, name));
    }
    frmMain &frame = openframe();
    frmDocument *document = frame.activedocument();
    writeformatted(*document->rtfText);
    // The source from before the open, so the check after it shows that not even formatting
    // changed.
    const QString before = document->rtfText->textrtf();
    m_dialogs->answers << path;
    frame.mnuFileOpen->trigger();
    // Exactly two calls: the Open dialog and the error message.
    QCOMPARE(m_dialogs->calls.size(), 2);
    const auto &error = m_dialogs->calls.last();
    QCOMPARE(error.title, QStringLiteral("Error"));
    // The message must name the path and give the row's reason, in any case.
    QVERIFY2(error.text.contains(path) && error.text.contains(reason, Qt::CaseInsensitive), qPrintable(error.text));
    QCOMPARE(caption(document), QStringLiteral("Document 1"));
    QCOMPARE(document->rtfText->textrtf(), before);
}

void tst_wordprocessor::failedwriteleavesthedocument()
{
    frmMain &frame = openframe();
    frmDocument *document = frame.activedocument();
    document->rtfText->settext(QStringLiteral("unsaved work"));
    // The folder does not exist, so the write fails.
    const QString path = QDir(lettersfolder()).filePath(QStringLiteral("no such folder/letter.rtf"));
    m_dialogs->answers << path;
    frame.mnuFileSave->trigger();
    QCOMPARE(m_dialogs->kinds(), QStringList({"save Save", "message Error"}));
    QVERIFY2(m_dialogs->calls.last().text.contains(path), qPrintable(m_dialogs->calls.last().text));
    QCOMPARE(caption(document), QStringLiteral("Document 1"));
    QVERIFY(document->changed());
    // A failed save leaves no partial file behind.
    QVERIFY(!QFile::exists(path));

    // A document with a file whose folder went away keeps its caption too.
    const QString folder = QDir(lettersfolder()).filePath(QStringLiteral("later gone"));
    QVERIFY(QDir().mkpath(folder));
    const QString saved = QDir(folder).filePath(QStringLiteral("letter"));
    m_dialogs->reset();
    m_dialogs->answers << saved;
    frame.mnuFileSaveAs->trigger();
    QCOMPARE(caption(document), saved);
    // The folder is removed after Save As, so the next plain Save writes to a path that no longer
    // exists.
    QVERIFY(QDir(folder).removeRecursively());
    document->rtfText->settext(QStringLiteral("more work"));
    m_dialogs->reset();
    frame.mnuFileSave->trigger();
    // A file is already known, so only the error is shown and no save dialog comes up.
    QCOMPARE(m_dialogs->kinds(), QStringList{"message Error"});
    QCOMPARE(caption(document), saved);
    QVERIFY(document->changed());
}

void tst_wordprocessor::cutsavekeepsthefile_data()
{
    QTest::addColumn<bool>("saveas"); // else Save to the document's own file
    QTest::newRow("Save") << false;
    QTest::newRow("Save As over a template") << true;
}

// A disk that fills during the save cuts the write short: the box names the file and the system's
// reason, the file keeps what it held, and the document stays as it was, unsaved.
void tst_wordprocessor::cutsavekeepsthefile()
{
    QFETCH(bool, saveas);
    frmMain &frame = openframe();
    frmDocument *document = frame.activedocument();
    const QString path = QDir(lettersfolder()).filePath(QStringLiteral("Thank You.rtf"));
    const QByteArray old = "{\\rtf1\\ansi Thank you for your business.\\par}";
    writefile(path, old);
    // For Save, the file is opened first so the document's caption is its path; for Save As, the
    // document stays "Document 1" and the dialog gives the path.
    if (!saveas) {
        m_dialogs->answers << path;
        frame.mnuFileOpen->trigger();
    }
    const QString wascaption = caption(document);
    // Sixty thousand characters is more than the 40960-byte limit below, so the write is cut
    // short.
    document->rtfText->settext(QString(60000, u'x'));
    m_dialogs->reset();
    if (saveas)
        m_dialogs->answers << path;
    {
        // The limit holds only inside this block, so reading the file back afterwards is not
        // limited.
        test::FileSizeLimit full(40960);
        (saveas ? frame.mnuFileSaveAs : frame.mnuFileSave)->trigger();
    }
    QCOMPARE(m_dialogs->kinds(),
             saveas ? QStringList({"save Save As", "message Error"}) : QStringList{"message Error"});
    QCOMPARE(m_dialogs->calls.last().text,
             QStringLiteral("The file %1 cannot be saved: File too large.").arg(QFileInfo(path).absoluteFilePath()));
    QCOMPARE(filebytes(path), old);
    // No hidden file with "Thank" in its name is left beside the letter after the failed write.
    QCOMPARE(QDir(lettersfolder()).entryList({QStringLiteral(".*Thank*")}, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(caption(document), wascaption);
    QVERIFY(document->changed());
}

// Open refuses a file it would show without its deep part, so the Save that follows cannot write that
// over the file.
void tst_wordprocessor::deepfileisneitheropenednorwrittenover()
{
    const QString deep = QDir(lettersfolder()).filePath(QStringLiteral("deep.rtf"));
    {
        QFile file(deep);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(deeprtf());
    }
    frmMain &frame = openframe();
    frmDocument *document = frame.activedocument();
    writeformatted(*document->rtfText);
    const QString mine = QDir(lettersfolder()).filePath(QStringLiteral("mine.rtf"));
    m_dialogs->answers << mine;
    frame.mnuFileSaveAs->trigger();
    QCOMPARE(caption(document), mine);
    const QString before = document->rtfText->textrtf();

    m_dialogs->reset();
    m_dialogs->answers << deep;
    frame.mnuFileOpen->trigger();
    QCOMPARE(m_dialogs->kinds(), QStringList({"open Open", "message Error"}));
    // The message gives the path and the reason for the refusal.
    QCOMPARE(m_dialogs->calls.last().text,
             QStringLiteral("The file %1 cannot be opened: The file's groups nest too deeply to be read.").arg(deep));
    QCOMPARE(caption(document), mine);
    QCOMPARE(document->rtfText->textrtf(), before);
    QVERIFY(!document->changed());

    // Save goes to the document's own file; the deep one keeps every byte.
    m_dialogs->reset();
    document->rtfText->setselstart(0);
    // "My " goes in at position 0, so the saved text reads "My Dear Friend".
    document->rtfText->setseltext(QStringLiteral("My "));
    frame.mnuFileSave->trigger();
    QVERIFY(m_dialogs->calls.isEmpty());
    // The refused file still holds exactly the bytes deeprtf() wrote.
    QCOMPARE(filebytes(deep), deeprtf());
    RichTextBox check;
    QVERIFY(check.loadfile(mine));
    QCOMPARE(check.text(), QStringLiteral("My Dear Friend\r\nRegards"));

    // Into a new document the same: it stays "Document <n>", and Save asks for a name.
    frmDocument *fresh = frame.newdocument();
    m_dialogs->reset();
    m_dialogs->answers << deep;
    frame.mnuFileOpen->trigger();
    // The refused open leaves the new document with its number caption and no text.
    QCOMPARE(caption(fresh), QStringLiteral("Document %1").arg(frame.documentcounter()));
    QVERIFY(fresh->rtfText->text().isEmpty());
    m_dialogs->reset();
    frame.mnuFileSave->trigger();
    QCOMPARE(m_dialogs->kinds(), QStringList{"save Save"});
    QCOMPARE(filebytes(deep), deeprtf());
}

// Open reads into a document of its own and then shows it: the box shows the document the reader
// makes, with the box's own settings, and frees the document it showed before once the open is done.
void tst_wordprocessor::openshowswhatthereaderreads()
{
    const QByteArray content = formattedletter();
    const QString path = QDir(lettersfolder()).filePath(QStringLiteral("formatted.rtf"));
    writefile(path, content);
    frmMain &frame = openframe();
    frmDocument *document = frame.activedocument();
    RichTextBox *box = document->rtfText;
    writeformatted(*box);
    // A guarded pointer, so the test can see whether the old document was destroyed.
    const QPointer<QTextDocument> before = box->document();
    m_dialogs->answers << path;
    frame.mnuFileOpen->trigger();
    QCOMPARE(m_dialogs->kinds(), QStringList{"open Open"});
    QCOMPARE(caption(document), path);
    test::flushdeletes();
    // The old document must be gone once the open is done.
    QVERIFY(before.isNull());

    QTextDocument *shown = box->document();
    QTextDocument read;
    // Given the same default font as the box, so the two HTML forms can be compared.
    read.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    QVERIFY(readrtf(rtffrombytes(content), read));
    QCOMPARE(shown->toHtml(), read.toHtml());
    // The tab from \tab stays, and the picture shows as the object replacement character U+FFFC.
    QCOMPARE(box->text(), QStringLiteral("Dear Friend,\r\n\tRegards blue\uFFFC"));
    QTextCursor picture(shown);
    picture.movePosition(QTextCursor::End);
    const QTextImageFormat image = picture.charFormat().toImageFormat();
    QVERIFY(image.isValid());
    // The picture is stored as an image resource that keeps its 4 by 3 size.
    QCOMPARE(shown->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>().size(), QSize(4, 3));

    // The box's settings, and the file's tab stops.
    QCOMPARE(shown->defaultFont().family(), QStringLiteral("Arial"));
    QCOMPARE(shown->defaultFont().pointSizeF(), 12.0);
    // The file's 1440-twip tab stop: 1440 / 15 = 96 pixels.
    QCOMPARE(shown->defaultTextOption().tabStopDistance(), 96.0);
    QCOMPARE(shown->defaultTextOption().wrapMode(), box->wordWrapMode());
    QCOMPARE(box->lineWrapMode(), QTextEdit::FixedPixelWidth);
    // The document's text width follows the box's fixed wrap width.
    QCOMPARE(shown->textWidth(), qreal(box->lineWrapColumnOrWidth()));
    QVERIFY(shown->isUndoRedoEnabled());
    // Undo is on, but the load itself cannot be undone.
    QVERIFY(!shown->isUndoAvailable());
    QVERIFY(!document->changed());
    QCOMPARE(box->selstart(), 0);
    // After the open, the caret is at the start with nothing selected.
    QCOMPARE(box->sellength(), 0);

    // The box and the frame follow the shown document: the toolbar, typing, the changed mark, undo.
    select(*box, 0, 4);
    // "Dear" is bold in a centred paragraph, and the toolbar reflects both.
    QVERIFY(frame.toolbarbutton(QStringLiteral("Bold"))->isChecked());
    QVERIFY(frame.toolbarbutton(QStringLiteral("Center"))->isChecked());
    box->setselstart(0);
    QTest::keyClicks(box, QStringLiteral("My "));
    QVERIFY(box->text().startsWith(QStringLiteral("My Dear Friend,")));
    QVERIFY(document->changed());
    box->undo();
    QVERIFY(box->text().startsWith(QStringLiteral("Dear Friend,")));

    // Opened again, the box frees the document it read before.
    const QPointer<QTextDocument> first = shown;
    shown->setModified(false);
    m_dialogs->reset();
    m_dialogs->answers << path;
    frame.mnuFileOpen->trigger();
    test::flushdeletes();
    QVERIFY(first.isNull());
    QCOMPARE(box->document()->toHtml(), read.toHtml());
}

// A long letter is read into a document that no editor lays out, under a progress box: the box keeps
// showing what it had until the letter is read whole, and then only the part on screen is laid out.
void tst_wordprocessor::longletterisreadasidewithprogress()
{
    const int paragraphs = 4000;
    const QString path = QDir(lettersfolder()).filePath(QStringLiteral("long.rtf"));
    writefile(path, longletter(paragraphs));
    frmMain &frame = openframe();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frmDocument *document = frame.activedocument();
    RichTextBox *box = document->rtfText;
    writeformatted(*box);
    const QTextDocument *before = box->document();
    // Zero delay makes the progress box appear at once rather than after a wait.
    document->progressdelay = 0;
    bool seen = false;
    // The timer fires only once an event loop runs, which here means inside the progress box
    // during the read. A QVERIFY that fails returns from the lambda before seen is set, so the
    // check after the open fails as well.
    QTimer::singleShot(0, this, [&] {
        // Runs as soon as the progress box lets events through, during the read.
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        QVERIFY(progress);
        QCOMPARE(progress->windowTitle(), QStringLiteral("Open"));
        QCOMPARE(progress->labelText(), QStringLiteral("Reading long.rtf..."));
        // A value strictly between 0 and the maximum shows the read is partway through.
        QVERIFY(progress->value() > 0 && progress->value() < progress->maximum());
        QCOMPARE(box->document(), before);
        QCOMPARE(box->text(), QStringLiteral("Dear Friend\r\nRegards"));
        seen = true;
    });
    m_dialogs->answers << path;
    frame.mnuFileOpen->trigger();
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());
    // The progress box is gone and was not kept as a child of the document.
    QVERIFY(document->findChildren<QProgressDialog *>().isEmpty());
    QCOMPARE(caption(document), path);
    QTextDocument *shown = box->document();
    QCOMPARE(shown->blockCount(), paragraphs);
    QCOMPARE(shown->lastBlock().text(),
             QStringLiteral("Paragraph %1 of a long letter, bold and plain.").arg(paragraphs));
    // Layout has run for the first block but not the last: only what is on screen is laid out.
    QVERIFY(shown->firstBlock().layout()->lineCount() > 0);
    QCOMPARE(shown->lastBlock().layout()->lineCount(), 0);
}

void tst_wordprocessor::savequestion_data()
{
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("asked");
    // Every question is logged as the kind "yesnocancel" with the title "Word Processor".
    const QString question = QStringLiteral("yesnocancel Word Processor");
    const QString path = QStringLiteral("letter.rtf");
    QTest::newRow("yes saves") << QVariantList{QVariant::fromValue(Answer::yes), path} << true << true
                               << QStringList{question, "save Save"};
    // Yes followed by an empty path, which the test treats as the save dialog being cancelled.
    QTest::newRow("yes then save cancelled keeps it") << QVariantList{QVariant::fromValue(Answer::yes), QString()}
                                                      << false << false << QStringList{question, "save Save"};
    QTest::newRow("no discards") << QVariantList{QVariant::fromValue(Answer::no)} << true << false
                                 << QStringList{question};
    QTest::newRow("cancel keeps it") << QVariantList{QVariant::fromValue(Answer::cancel)} << false << false
                                     << QStringList{question};
}

void tst_wordprocessor::savequestion()
{
    QFETCH(QVariantList, answers);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    QFETCH(QStringList, asked);
    frmMain &frame = openframe();
    frmDocument *document = frame.activedocument();
    document->rtfText->settext(QStringLiteral("typed work"));
    for (QVariant answer : answers) {
        // File names are made into paths in the letters folder; an empty string is queued as it
        // is, for a cancelled save dialog.
        if (answer.typeId() == QMetaType::QString && !answer.toString().isEmpty())
            answer = QDir(lettersfolder()).filePath(answer.toString());
        m_dialogs->answers << answer;
    }
    // Closing the document's sub-window is what asks the question.
    document->parentWidget()->close();
    QCOMPARE(m_dialogs->kinds(), asked);
    // The question names the document by its caption.
    QCOMPARE(m_dialogs->calls.first().text, QStringLiteral("Save changes to Document 1?"));
    QCOMPARE(frame.documents().isEmpty(), closed);
    QCOMPARE(QFile::exists(QDir(lettersfolder()).filePath(QStringLiteral("letter.rtf"))), written);
    if (!closed)
        QCOMPARE(document->rtfText->text(), QStringLiteral("typed work"));

    // A document unchanged since it was saved closes without a word.
    if (!closed) {
        // Marked unmodified, so this close asks nothing.
        frame.documents().first()->rtfText->document()->setModified(false);
        m_dialogs->reset();
        frame.documents().first()->parentWidget()->close();
        QVERIFY(m_dialogs->calls.isEmpty());
        QVERIFY(frame.documents().isEmpty());
    }
}

void tst_wordprocessor::framecloseasksforeachchangeddocument()
{
    frmMain &frame = openframe();
    frmDocument *first = frame.activedocument();
    frmDocument *unchanged = frame.newdocument();
    frmDocument *third = frame.newdocument();
    first->rtfText->settext(QStringLiteral("one"));
    third->rtfText->settext(QStringLiteral("three"));
    Q_UNUSED(unchanged);

    // No for the first, Cancel for the third: the frame stays open with the third.
    m_dialogs->answers << QVariant::fromValue(Answer::no) << QVariant::fromValue(Answer::cancel);
    frame.close();
    QStringList texts;
    for (const auto &call : m_dialogs->calls)
        texts << call.text;
    QCOMPARE(texts, QStringList({"Save changes to Document 1?", "Save changes to Document 3?"}));
    QVERIFY(frame.isVisible());
    // Documents close as they are answered: 1 after No and 2 without a question, until Cancel
    // leaves the third open.
    QCOMPARE(frame.documents(), QList<frmDocument *>{third});
    // A cancelled frame close neither hands back to the main window nor writes the placement.
    QCOMPARE(m_forwarded, 0);
    QVERIFY(!storedvalue(QStringLiteral("MainLeft")).isValid());

    m_dialogs->reset();
    m_dialogs->answers << QVariant::fromValue(Answer::no);
    frame.close();
    QVERIFY(!frame.isVisible());
    QCOMPARE(m_forwarded, 1);
    // The frame had not been moved, so the default 1000 is written.
    QCOMPARE(storedvalue(QStringLiteral("MainLeft")).toString(), QStringLiteral("1000"));
}

void tst_wordprocessor::openintochangeddocumentasks()
{
    const QString letter = QDir(lettersfolder()).filePath(QStringLiteral("other"));
    RichTextBox writer;
    writer.settext(QStringLiteral("other letter"));
    QVERIFY(writer.savefile(letter));

    frmMain &frame = openframe();
    frmDocument *document = frame.activedocument();
    document->rtfText->settext(QStringLiteral("typed work"));
    // Cancel at the question stops Open before its file dialog.
    m_dialogs->answers << QVariant::fromValue(Answer::cancel);
    frame.mnuFileOpen->trigger();
    QCOMPARE(m_dialogs->kinds(), QStringList{"yesnocancel Word Processor"});
    QCOMPARE(document->rtfText->text(), QStringLiteral("typed work"));

    m_dialogs->reset();
    // No discards the typed work; then the file dialog gets the letter.
    m_dialogs->answers << QVariant::fromValue(Answer::no) << letter;
    frame.mnuFileOpen->trigger();
    QCOMPARE(m_dialogs->kinds(), QStringList({"yesnocancel Word Processor", "open Open"}));
    QCOMPARE(document->rtfText->text(), QStringLiteral("other letter"));
    QCOMPARE(caption(document), letter);
}

void tst_wordprocessor::addtagatthecaret()
{
    frmMain &frame = openframe();
    RichTextBox &box = *frame.activedocument()->rtfText;
    writeformatted(box);
    // Caret inside the bold word: the tag goes in bold, where the caret is.
    box.setselstart(8); // "Dear Fri|end"
    frame.findChild<QAction *>(QStringLiteral("first_name"))->trigger();
    QCOMPARE(box.text(), QStringLiteral("Dear Fri<firstname>end\r\nRegards"));
    // The caret ends after the tag: 8 + 11, the length of "<firstname>", is 19.
    QCOMPARE(box.selstart(), 8 + 11);
    QCOMPARE(box.sellength(), 0);
    select(box, 8, 11);
    QCOMPARE(box.selbold(), std::optional<bool>(true));
    // The rest keeps its formatting: the plain start, the centred italic closing.
    select(box, 0, 5);
    QCOMPARE(box.selbold(), std::optional<bool>(false));
    QCOMPARE(box.document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // "Dear Fri<firstname>end" is 22 characters, the break is at 22, so "Regards" covers 23 to 29.
    select(box, 23, 7);
    QCOMPARE(box.selitalic(), std::optional<bool>(true));

    // A selection is replaced, in the format at the caret.
    select(box, 23, 7); // "Regards"
    frame.findChild<QAction *>(QStringLiteral("state"))->trigger();
    QCOMPARE(box.text(), QStringLiteral("Dear Fri<firstname>end\r\n<state>"));
    // 23 + 7, the length of "<state>", gives 30.
    QCOMPARE(box.selstart(), 30);
    select(box, 23, 7);
    QCOMPARE(box.selitalic(), std::optional<bool>(true));

    // The tags stand whole in the source, so a merge replacing them keeps the letter's formatting.
    QString source = box.textrtf();
    QVERIFY(source.contains(QStringLiteral("<firstname>")));
    QVERIFY(source.contains(QStringLiteral("<state>")));
    source.replace(QStringLiteral("<firstname>"), rtftext(u"John"));
    source.replace(QStringLiteral("<state>"), rtftext(u"OH"));
    RichTextBox merged;
    merged.settextrtf(source);
    // "Dear FriJohnend" is 15 characters, so "OH" starts at 16 after the break.
    QCOMPARE(merged.text(), QStringLiteral("Dear FriJohnend\r\nOH"));
    select(merged, 5, 10);
    QCOMPARE(merged.selbold(), std::optional<bool>(true));
    select(merged, 16, 2);
    QCOMPARE(merged.selitalic(), std::optional<bool>(true));
}

void tst_wordprocessor::addtagitems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("tag");
    const QList<std::pair<const char *, const char *>> items = {
        {"first_name", "<firstname>"},
        {"last_name", "<lastname>"},
        {"address", "<address>"},
        {"m_both", "<bothnames>"},
        {"city", "<city>"},
        {"state", "<state>"},
        {"zip_code", "<zip>"},
        {"add_date", "<date>"},
        {"vehicle_make", "<make>"},
        {"vehicle_model", "<model>"},
        {"vehicle_year", "<year>"},
        {"m_businessname", "<businessname>"},
        {"m_salesperson", "<salesperson>"},
    };
    for (const auto &[item, tag] : items)
        QTest::newRow(item) << QString::fromLatin1(item) << QString::fromLatin1(tag);
}

void tst_wordprocessor::addtagitems()
{
    QFETCH(QString, item);
    QFETCH(QString, tag);
    frmMain &frame = openframe();
    RichTextBox &box = *frame.activedocument()->rtfText;
    box.settext(QStringLiteral("Dear ,"));
    box.document()->setModified(false);
    // The caret goes between the blank and the comma.
    box.setselstart(5);
    frame.findChild<QAction *>(item)->trigger();
    QCOMPARE(box.text(), QStringLiteral("Dear ") + tag + QStringLiteral(","));
    QCOMPARE(box.selstart(), 5 + tag.size());
    // Adding a tag marks the document changed, even though it was marked unmodified just before.
    QVERIFY(frame.activedocument()->changed());
}

void tst_wordprocessor::toolbarfollowsselection_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("pressed");
    // "Dear Friend" (Friend bold, left), then "Regards" (italic, centred) from position 12.
    QTest::newRow("bold word") << 5 << 6 << QStringList{"Bold", "Align Left"};
    // "Dear Friend" is partly bold, so Bold is not shown pressed.
    QTest::newRow("plain and bold") << 0 << 11 << QStringList{"Align Left"};
    QTest::newRow("centred italic") << 12 << 7 << QStringList{"Italic", "Center"};
    // Positions 5 to 14 run across both paragraphs, mixing bold, italic and two alignments, so no
    // button is pressed.
    QTest::newRow("both paragraphs") << 5 << 10 << QStringList{};
    QTest::newRow("caret in the bold word") << 8 << 0 << QStringList{"Bold", "Align Left"};
}

void tst_wordprocessor::toolbarfollowsselection()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QStringList, pressed);
    frmMain &frame = openframe();
    RichTextBox &box = *frame.activedocument()->rtfText;
    writeformatted(box);
    select(box, start, length);
    QStringList shown;
    // Buttons are read in this order, so the expected lists follow it.
    for (const QString &key : QStringList{"Bold", "Italic", "Underline", "Align Left", "Center", "Align Right"}) {
        if (frame.toolbarbutton(key)->isChecked())
            shown << key;
    }
    QCOMPARE(shown, pressed);
}

void tst_wordprocessor::formattingbuttons()
{
    frmMain &frame = openframe();
    RichTextBox &box = *frame.activedocument()->rtfText;
    writeformatted(box);
    // Mixed plain and bold: Bold makes it all bold; again makes it all plain.
    select(box, 0, 11);
    frame.toolbarbutton(QStringLiteral("Bold"))->trigger();
    QCOMPARE(box.selbold(), std::optional<bool>(true));
    QVERIFY(frame.toolbarbutton(QStringLiteral("Bold"))->isChecked());
    frame.toolbarbutton(QStringLiteral("Bold"))->trigger();
    QCOMPARE(box.selbold(), std::optional<bool>(false));
    QVERIFY(!frame.toolbarbutton(QStringLiteral("Bold"))->isChecked());
    frame.toolbarbutton(QStringLiteral("Underline"))->trigger();
    QCOMPARE(box.selunderline(), std::optional<bool>(true));
    QVERIFY(frame.toolbarbutton(QStringLiteral("Underline"))->isChecked());
    frame.toolbarbutton(QStringLiteral("Italic"))->trigger();
    QCOMPARE(box.selitalic(), std::optional<bool>(true));

    // Alignment of every selected paragraph, and only one alignment button pressed.
    select(box, 3, 12);
    frame.toolbarbutton(QStringLiteral("Align Right"))->trigger();
    QCOMPARE(box.selalignment(), std::optional<Qt::Alignment>(Qt::AlignRight));
    QVERIFY(frame.toolbarbutton(QStringLiteral("Align Right"))->isChecked());
    QVERIFY(!frame.toolbarbutton(QStringLiteral("Center"))->isChecked());
    frame.toolbarbutton(QStringLiteral("Center"))->trigger();
    QCOMPARE(box.selalignment(), std::optional<Qt::Alignment>(Qt::AlignHCenter));
    frame.toolbarbutton(QStringLiteral("Align Left"))->trigger();
    QCOMPARE(box.selalignment(), std::optional<Qt::Alignment>(Qt::AlignLeft));
    QVERIFY(frame.activedocument()->changed());
}

void tst_wordprocessor::clipboardkeepsformatting()
{
    frmMain &frame = openframe();
    RichTextBox &box = *frame.activedocument()->rtfText;
    box.clear();
    QTextCursor cursor(box.document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("word"), bold);
    cursor.insertText(QStringLiteral(" and word"), QTextCharFormat());

    // Copy: the selection's rich-text source, as the text and as rich text beside it.
    select(box, 0, 4);
    frame.mnuEditCopy->trigger();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // The clipboard's text is the selection's RTF source, and text/rtf holds the same bytes in
    // Latin-1.
    QVERIFY(data->text().startsWith(QStringLiteral("{\\rtf")));
    QCOMPARE(data->data(QStringLiteral("text/rtf")), data->text().toLatin1());
    QCOMPARE(box.text(), QStringLiteral("word and word"));

    // Paste over the second word keeps the first one's formatting.
    select(box, 9, 4);
    frame.mnuEditPaste->trigger();
    // The pasted text is the same, but now carries the bold from the copy.
    QCOMPARE(box.text(), QStringLiteral("word and word"));
    select(box, 9, 4);
    QCOMPARE(box.selbold(), std::optional<bool>(true));
    select(box, 4, 5);
    QCOMPARE(box.selbold(), std::optional<bool>(false));

    // Cut: copied, then gone; pasted into a second document it comes back bold.
    select(box, 0, 4);
    frame.tbToolBar_ButtonClick(QStringLiteral("Cut"));
    QCOMPARE(box.text(), QStringLiteral(" and word"));
    RichTextBox &other = *frame.newdocument()->rtfText;
    frame.tbToolBar_ButtonClick(QStringLiteral("Paste"));
    QCOMPARE(other.text(), QStringLiteral("word"));
    select(other, 0, 4);
    QCOMPARE(other.selbold(), std::optional<bool>(true));

    // Copy with nothing selected leaves the clipboard alone.
    other.setselstart(2);
    frame.mnuEditCopy->trigger();
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("word")));
}

void tst_wordprocessor::clipboardkeysreachthemenu()
{
    frmMain &frame = openframe();
    // The window must be active for the key presses to reach the menu shortcuts.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    RichTextBox &box = *frame.activedocument()->rtfText;
    box.settext(QStringLiteral("one two"));
    box.setFocus();
    select(box, 0, 3);
    int copies = 0, cuts = 0, pastes = 0;
    // Counting the triggers shows that the keys go through the menu actions, not through the box's
    // own clipboard handling.
    connect(frame.mnuEditCopy, &QAction::triggered, this, [&copies] { ++copies; });
    connect(frame.mnuEditCut, &QAction::triggered, this, [&cuts] { ++cuts; });
    connect(frame.mnuEditPaste, &QAction::triggered, this, [&pastes] { ++pastes; });
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copies, 1);
    // The menu's copy: rich-text source as the text.
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("{\\rtf")));
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(cuts, 1);
    QCOMPARE(box.text(), QStringLiteral(" two"));
    // " two" is 4 characters long, so the caret sits at its end and the paste appends "one".
    box.setselstart(4);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pastes, 1);
    QCOMPARE(box.text(), QStringLiteral(" twoone"));
}

void tst_wordprocessor::plaintextpastesplain()
{
    frmMain &frame = openframe();
    RichTextBox &box = *frame.activedocument()->rtfText;
    writeformatted(box);
    // Text from another program, with braces and backslashes, goes in as it is, in the caret's format.
    QGuiApplication::clipboard()->setText(QStringLiteral("a {b} \\c"));
    box.setselstart(8);
    frame.mnuEditPaste->trigger();
    // The 8 pasted characters go in at position 8, inside "Friend", and take its bold.
    QCOMPARE(box.text(), QStringLiteral("Dear Fria {b} \\cend\r\nRegards"));
    select(box, 8, 8);
    QCOMPARE(box.selbold(), std::optional<bool>(true));
}

void tst_wordprocessor::printsselection()
{
    frmMain &frame = openframe();
    RichTextBox &box = *frame.activedocument()->rtfText;
    box.settext(QStringLiteral("Alpha line\r\nBravo line\r\nCharlie line"));
    QTemporaryDir out;
    m_dialogs->printto = out.filePath(QStringLiteral("selection.pdf"));
    // "Alpha line" covers 0 to 9 and the break is 10, so "Bravo line" is positions 11 to 20.
    select(box, 11, 10); // "Bravo line"
    frame.mnuFilePrint->trigger();
    QCOMPARE(m_dialogs->offeredselection, QList<bool>{true});
    QCOMPARE(test::pdftext(m_dialogs->printto), QStringLiteral("Bravo line"));
    // Printing leaves the selection as it was.
    QCOMPARE(box.selstart(), 11);
    QCOMPARE(box.sellength(), 10);

    // Without a selection: the whole document, and the dialog does not offer a selection.
    m_dialogs->printto = out.filePath(QStringLiteral("all.pdf"));
    box.setselstart(0);
    frame.tbToolBar_ButtonClick(QStringLiteral("Print"));
    QCOMPARE(m_dialogs->offeredselection, QList<bool>({true, false}));
    QCOMPARE(test::pdftext(m_dialogs->printto), QStringLiteral("Alpha line Bravo line Charlie line"));

    // Cancelled: nothing printed, nothing said.
    m_dialogs->reset();
    m_dialogs->printto.clear();
    frame.mnuFilePrint->trigger();
    // Only the print call, with no error message.
    QCOMPARE(m_dialogs->kinds(), QStringList{"print "});
}

void tst_wordprocessor::printdialogoffersnopages_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("with a selection") << true << QStringList{"printAll", "printSelection"};
    QTest::newRow("without") << false << QStringList{"printAll"};
}

// The real print dialog offers all pages, and the selection when there is one: never page numbers,
// which the print would ignore.
void tst_wordprocessor::printdialogoffersnopages()
{
    QFETCH(bool, selection);
    QFETCH(QStringList, offered);
    QPrinter printer;
    QStringList shown;
    bool found = false;
    // If the dialog that opens is not a QPrintDialog, found stays false and the test fails.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Only the visible controls directly inside the print-range group are named.
        if (const auto *range = dialog->findChild<QGroupBox *>(QStringLiteral("gbPrintRange"))) {
            found = true;
            for (const QWidget *control : range->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (!control->isHidden())
                    shown << control->objectName();
        }
        // Rejecting the dialog makes printdialog return false, which is checked below.
        dialog->reject();
    });
    // ScreenDialogs shows the real dialog, unlike the scripted ones used elsewhere.
    QVERIFY(!ScreenDialogs().printdialog(nullptr, &printer, selection, nullptr));
    QVERIFY(found);
    QCOMPARE(shown, offered);
}

void tst_wordprocessor::failedprintisreported()
{
    frmMain &frame = openframe();
    frame.activedocument()->rtfText->settext(QStringLiteral("Letter"));
    // The PDF goes into a folder that does not exist, so the print fails.
    m_dialogs->printto = QDir(lettersfolder()).filePath(QStringLiteral("no such folder/out.pdf"));
    frame.mnuFilePrint->trigger();
    // The print dialog, then the error.
    QCOMPARE(m_dialogs->calls.size(), 2);
    QCOMPARE(m_dialogs->calls.last().title, QStringLiteral("Error"));
    QVERIFY2(m_dialogs->calls.last().text.startsWith(QStringLiteral("Nothing was printed.")),
             qPrintable(m_dialogs->calls.last().text));
}

void tst_wordprocessor::nodocumentcommandsdonothing()
{
    frmMain &frame = openframe();
    frame.activedocument()->parentWidget()->close();
    QVERIFY(frame.documents().isEmpty());
    QVERIFY(!frame.activedocument());
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    const QList<QAction *> commands = {frame.mnuFileSave, frame.mnuFileSaveAs, frame.mnuFilePrint,
                                       frame.mnuEditCut,  frame.mnuEditCopy,   frame.mnuEditPaste};
    for (QAction *command : commands) {
        QVERIFY2(!command->isEnabled(), qPrintable(command->objectName()));
        // Each slot is called directly as well, past the disabled action, and must still do
        // nothing.
        QMetaObject::invokeMethod(&frame, qPrintable(command->objectName() + QStringLiteral("_Click")));
    }
    for (QAction *item : frame.add_tag->actions())
        item->trigger();
    for (const QString &key : QStringList{"Save", "Print", "Cut", "Copy", "Paste", "Bold", "Italic", "Underline",
                                          "Align Left", "Center", "Align Right"})
        frame.tbToolBar_ButtonClick(key);
    // No dialog appeared, and the clipboard still holds "kept", so Cut and Copy left it alone and
    // Paste had no document to go into.
    QVERIFY2(m_dialogs->calls.isEmpty(), qPrintable(m_dialogs->kinds().join(u',')));
    QVERIFY(frame.documents().isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

    // New is there and brings the commands back.
    frame.tbToolBar_ButtonClick(QStringLiteral("New"));
    // Document 1 was used, so New makes Document 2.
    QCOMPARE(caption(frame.activedocument()), QStringLiteral("Document 2"));
    QVERIFY(frame.mnuFileSave->isEnabled());
    QVERIFY(frame.toolbarbutton(QStringLiteral("Bold"))->isEnabled());
}

void tst_wordprocessor::rendersframe()
{
    frmMain &frame = openframe();
    frame.resize(640, 480);
    frmDocument *document = frame.activedocument();
    writeformatted(*document->rtfText);
    document->rtfText->setselstart(5);
    frame.findChild<QAction *>(QStringLiteral("m_both"))->trigger();
    document->parentWidget()->resize(480, 300);
    QApplication::processEvents();
    const QImage image = frame.grab().toImage();
    QVERIFY(!image.isNull());
    // Saved to the temporary folder only, for looking at.
    image.save(QDir::temp().filePath(QStringLiteral("keldo-wordprocessor.png")));
    // The toolbar four times as large, to judge the pictures.
    const QImage toolbar = frame.tbToolBar->grab().toImage();
    toolbar.scaled(toolbar.size() * 4).save(QDir::temp().filePath(QStringLiteral("keldo-wordprocessor-toolbar.png")));
    // The document's window lies inside the frame's area, below the toolbar.
    const QRect area(frame.documentarea->mapTo(&frame, QPoint(0, 0)), frame.documentarea->size());
    QVERIFY(frame.tbToolBar->geometry().bottom() < area.top());
    QVERIFY(frame.sbStatusBar->geometry().top() > area.bottom());
}

void tst_wordprocessor::mainwindowbuttonandprogramend_data()
{
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("written");
    const QString path = QStringLiteral("letter.rtf");
    QTest::newRow("yes saves, then ends") << QVariantList{QVariant::fromValue(Answer::yes), path} << true << true;
    QTest::newRow("no ends without saving") << QVariantList{QVariant::fromValue(Answer::no)} << true << false;
    QTest::newRow("cancel goes on") << QVariantList{QVariant::fromValue(Answer::cancel)} << false << false;
    QTest::newRow("save dialog cancelled goes on")
        << QVariantList{QVariant::fromValue(Answer::yes), QString()} << false << false;
}

void tst_wordprocessor::mainwindowbuttonandprogramend()
{
    QFETCH(QVariantList, answers);
    QFETCH(bool, ended);
    QFETCH(bool, written);
    Form1 &window = form<Form1>();
    // Command5 on the main window opens the word processor.
    QTest::mouseClick(window.Command5, Qt::LeftButton);
    frmMain *frame = loadedform<frmMain>();
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(caption(frame->activedocument()), QStringLiteral("Document 1"));
    // The second document is unchanged, so only Document 1 is asked about.
    frame->newdocument(); // unchanged: nothing to ask
    frame->documents().first()->rtfText->settext(QStringLiteral("unsaved"));
    // The frame is moved so that a written placement would be noticed; MainLeft must stay unset.
    frame->move(200, 200);
    for (QVariant answer : answers) {
        if (answer.typeId() == QMetaType::QString && !answer.toString().isEmpty())
            answer = QDir(lettersfolder()).filePath(answer.toString());
        m_dialogs->answers << answer;
    }

    // EXIT asks about the changed document as the frame's own close does, but runs none of the
    // frame's closing steps: no placement is written and the documents stay open.
    QTest::mouseClick(window.Command8, Qt::LeftButton);
    QCOMPARE(m_dialogs->calls.first().kind, QStringLiteral("yesnocancel"));
    QCOMPARE(m_dialogs->calls.first().text, QStringLiteral("Save changes to Document 1?"));
    // The program ends after Yes with a completed save, or after No; after Cancel, or after a
    // cancelled save dialog, it goes on.
    QCOMPARE(state().programended, ended);
    QCOMPARE(QFile::exists(QDir(lettersfolder()).filePath(QStringLiteral("letter.rtf"))), written);
    QVERIFY(!storedvalue(QStringLiteral("MainLeft")).isValid());
    // Both documents stay open whatever the answer, and the unsaved text is kept.
    QCOMPARE(frame->documents().size(), 2);
    QCOMPARE(frame->documents().first()->rtfText->text(), QStringLiteral("unsaved"));
    QCOMPARE(m_forwarded, 0);
}

QTEST_MAIN(tst_wordprocessor)
#include "tst_wordprocessor.moc"
