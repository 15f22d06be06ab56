/*
 * Tests RichTextBox as a whole: reading and writing RTF files, refusing files it cannot read while
 * keeping what it shows, saves that fail without harming an existing file, and setting the content
 * from RTF or plain text. The rest covers selection by start and length, reading and setting bold,
 * italic, underline and alignment over a selection, the right margin, the selchange signal, and
 * paste and copy through the system clipboard. Each test builds its own box, so no state passes
 * between them. The two helpers below let data rows set a selection in one call and name a format
 * as a plain word.
 */
#include "core/richtext/richtextbox.h"
#include "core/richtext/rtfreader.h"
#include "support/filesizelimit.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

using namespace keldo;

namespace {

// All selections in these tests go through here: the start first, then the length, as in
// selection(), where a start of 6 and a length of 5 yield "world".
void select(RichTextBox &box, int start, int length)
{
    box.setselstart(start);
    box.setsellength(length);
}

// The box reports a format as an optional bool, with no value when the selection holds both
// states; "yes", "no" and "mixed" let data rows state the expected result as a string.
QString describe(std::optional<bool> value)
{
    return value ? (*value ? QStringLiteral("yes") : QStringLiteral("no")) : QStringLiteral("mixed");
}

} // namespace

class tst_richtextbox : public QObject {
    Q_OBJECT

private slots:
    void loadsandsaves();
    void refusesfiles_data();
    void refusesfiles();
    void reportsunwritablefile();
    void cutsavekeepsoldfile_data();
    void cutsavekeepsoldfile();
    void setssource_data();
    void setssource();
    void replacedfromitsownsignal_data();
    void replacedfromitsownsignal();
    void plaintext_data();
    void plaintext();
    void selection();
    void copiesformatwithselectionsource();
    void readsselectionformats_data();
    void readsselectionformats();
    void setsselectionformats();
    void alignment();
    void rightmargin();
    void signalsselectionchange();
    void pastes_data();
    void pastes();
    void copiesasrichtext();
};

// Writes a small RTF file: a font table, a bold first paragraph centred with \qc, then \pard and
// \b0 for a plain second paragraph that holds a raw byte and a hex escape. The expected text shows
// both coming out as the accented characters, with the paragraph break read back as CRLF.
void tst_richtextbox::loadsandsaves()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.rtf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The tag <firstname> sits in the file as plain text, and the check after the save below
    // requires it to stay as those exact bytes in the saved file.
    file.write("{\\rtf1{\\fonttbl{\\f0 Times New Roman;}}\\qc\\f0\\b Dear <firstname>,\\par\\pard\\b0 "
               "caf\xe9 \\'80\\par}");
    file.close();

    RichTextBox box;
    QString error;
    QVERIFY(box.loadfile(path, &error));
    QCOMPARE(box.text(), QString::fromUtf8("Dear <firstname>,\r\ncaf\u00e9 \u20ac"));
    QCOMPARE(box.selstart(), 0);
    select(box, 0, 4);
    QCOMPARE(box.selbold(), std::optional<bool>(true));
    QCOMPARE(box.selalignment(), std::optional<Qt::Alignment>(Qt::AlignHCenter));

    // The name has no extension, so what decides the save is the path alone. A reload giving the
    // same text and the same RTF shows that a save and load round trip is stable.
    const QString copy = dir.filePath(QStringLiteral("copy"));
    QVERIFY(box.savefile(copy, &error));
    QFile saved(copy);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QVERIFY(bytes.contains("<firstname>"));
    RichTextBox again;
    QVERIFY(again.loadfile(copy, &error));
    QCOMPARE(again.text(), box.text());
    QCOMPARE(again.textrtf(), box.textrtf());
}

void tst_richtextbox::refusesfiles_data()
{
    // For this empty row nothing is written, so loadfile is given a path that does not exist.
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Dear John");
    QTest::newRow("html") << QByteArray("<html><body>Dear</body></html>");
    // Read, it would show without its text, and a save would write that over the file.
    QTest::newRow("groups nested too deeply")
        << QByteArray("{\\rtf1 Dear " + QByteArray(201, '{') + "John" + QByteArray(201, '}') + "}");
}

void tst_richtextbox::refusesfiles()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("template"));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The box first holds a bold "kept". Each refused load must leave both that text and its bold
    // in place.
    RichTextBox box;
    box.settextrtf(QStringLiteral(R"({\rtf1 \b kept})"));
    QString error;
    RtfReading reading;
    QVERIFY(!box.loadfile(path, &error, &reading));
    QVERIFY(!error.isEmpty());
    // The reading's toodeep flag must match the wording of the error, so only the deeply nested
    // row sets it.
    QCOMPARE(reading.toodeep, error.contains(QStringLiteral("nest too deeply")));
    QCOMPARE(box.text(), QStringLiteral("kept"));
    select(box, 0, 4);
    QCOMPARE(box.selbold(), std::optional<bool>(true));
}

void tst_richtextbox::reportsunwritablefile()
{
    QTemporaryDir dir;
    RichTextBox box;
    box.settext(QStringLiteral("text"));
    QString error;
    // A folder's path and a path under folders that do not exist both fail and fill in the error.
    QVERIFY(!box.savefile(dir.path(), &error)); // a folder
    QVERIFY(!error.isEmpty());
    QVERIFY(!box.savefile(dir.filePath(QStringLiteral("no/such/folder/file.rtf")), &error));

    // A template made read-only is kept, though the folder would let it be replaced.
    const QString kept = dir.filePath(QStringLiteral("Thank You.rtf"));
    QFile file(kept);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 16 is the length in bytes of the literal written.
    QCOMPARE(file.write("{\\rtf1 kept\\par}"), 16);
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(!box.savefile(kept, &error));
    // The file is read again afterwards to show that the failed save left its bytes unchanged.
    QCOMPARE(error, QStringLiteral("Permission denied."));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("{\\rtf1 kept\\par}"));
}

void tst_richtextbox::cutsavekeepsoldfile_data()
{
    // For this empty row no file exists before the save, so afterwards the folder must be empty as
    // well.
    QTest::addColumn<QByteArray>("old"); // empty: no file yet
    QTest::newRow("new file") << QByteArray();
    QTest::newRow("over a template") << QByteArray("{\\rtf1 Thank you for your business.\\par}");
}

// A disk that fills part way through the save: the write is cut short without an error. The save says
// why, and the file is as it was, with nothing left beside it.
void tst_richtextbox::cutsavekeepsoldfile()
{
    QFETCH(QByteArray, old);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Thank You.rtf"));
    if (!old.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    RichTextBox box;
    // About 60000 characters, so the saved output must pass the 40960-byte limit set below and be
    // cut off part way.
    box.settext(QString(20000, u'x') + QStringLiteral("\r\n") + QString(40000, u'y'));
    QString error;
    {
        // The limit lasts only for this block, so the file reads and the folder listing that
        // follow are not bound by it.
        test::FileSizeLimit full(40960);
        QVERIFY(!box.savefile(path, &error));
    }
    QCOMPARE(error, QStringLiteral("File too large."));
    QFile file(path);
    QCOMPARE(file.exists(), !old.isEmpty());
    if (!old.isEmpty()) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }
    // The listing takes in hidden entries too, so any partial or working file left beside the
    // target would make this fail.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             old.isEmpty() ? QStringList() : QStringList{QStringLiteral("Thank You.rtf")});
}

void tst_richtextbox::setssource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");

    // In RTF, \b starts bold. The third row shows escaped braces and a doubled backslash coming
    // out as literal characters. Plain text is taken as it stands, CRLF included, with no bold.
    QTest::newRow("rich text") << R"({\rtf1 \b Hello\par})"
                               << "Hello" << true;
    QTest::newRow("plain text") << "Hello\r\nthere"
                                << "Hello\r\nthere" << false;
    QTest::newRow("merged value with braces") << R"({\rtf1 \b Acme \{East\} C:\\x\par})"
                                              << "Acme {East} C:\\x" << true;
}

void tst_richtextbox::setssource()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    RichTextBox box;
    box.settextrtf(source);
    QCOMPARE(box.text(), text);
    select(box, 0, 1);
    QCOMPARE(box.selbold(), std::optional<bool>(bold));
}

// A handler of the shown document's own signal may put other content in the box: the document it
// replaces is still at work in that signal, and is freed only once the event at hand is done.
void tst_richtextbox::replacedfromitsownsignal_data()
{
    QTest::addColumn<bool>("readbefore");
    QTest::newRow("the box's first document") << false;
    QTest::newRow("a document read before") << true;
}

void tst_richtextbox::replacedfromitsownsignal()
{
    QFETCH(bool, readbefore);
    RichTextBox box;
    if (readbefore)
        box.settextrtf(QStringLiteral(R"({\rtf1 first\par})"));
    // A QPointer clears itself when the document is deleted, which lets the test see exactly when
    // the old document is freed.
    const QPointer<QTextDocument> replaced = box.document();
    int changes = 0;
    connect(replaced, &QTextDocument::contentsChanged, &box, [&] {
        // The counter makes the handler replace the content only on the first change, however many
        // times the signal fires during the one insert.
        if (changes++ == 0)
            box.settextrtf(QStringLiteral(R"({\rtf1 \b second\par})"));
    });
    // Typing through a cursor on the old document fires that document's contentsChanged, and the
    // handler replaces the box's document from inside that signal.
    QTextCursor(replaced).insertText(QStringLiteral("typed "));
    QVERIFY(changes >= 1);
    QVERIFY(box.document() != replaced);
    QCOMPARE(box.text(), QStringLiteral("second"));
    // The old document still exists after the signal returns. Only after the pending deferred
    // deletes are delivered is it gone.
    QVERIFY(replaced);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!replaced);
}

void tst_richtextbox::plaintext_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("paragraphs");

    // CR LF, LF and a lone CR all come back as CRLF and make two paragraphs. Empty text still
    // counts as one paragraph, since a QTextDocument always has at least one block.
    QTest::newRow("CR LF") << "a\r\nb"
                           << "a\r\nb" << 2;
    QTest::newRow("LF") << "a\nb"
                        << "a\r\nb" << 2;
    QTest::newRow("CR") << "a\rb"
                        << "a\r\nb" << 2;
    QTest::newRow("tag appended") << "Dear <firstname>"
                                  << "Dear <firstname>" << 1;
    QTest::newRow("empty") << ""
                           << "" << 1;
}

void tst_richtextbox::plaintext()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, paragraphs);
    RichTextBox box;
    // The box starts with a font, size, bold, italic, underline and centring, so the checks below
    // can show that settext drops all of them.
    box.settextrtf(QStringLiteral(R"({\rtf1{\fonttbl{\f0 Times New Roman;}}\qc\f0\fs40\b\i\ul old\par})"));
    box.settext(typed);
    QCOMPARE(box.text(), text);
    QCOMPARE(box.document()->blockCount(), paragraphs);
    // Formatting is gone: the whole text is in the box's default font.
    select(box, 0, box.document()->characterCount() - 1);
    QCOMPARE(describe(box.selbold()), QStringLiteral("no"));
    QCOMPARE(describe(box.selitalic()), QStringLiteral("no"));
    QCOMPARE(describe(box.selunderline()), QStringLiteral("no"));
    QCOMPARE(box.selalignment(), std::optional<Qt::Alignment>(Qt::AlignLeft));
    QVERIFY(!box.textrtf().contains(QStringLiteral("Times")));
    QVERIFY(box.textrtf().contains(QStringLiteral("Arial")));
}

void tst_richtextbox::selection()
{
    RichTextBox box;
    box.settext(QStringLiteral("Hello world\r\nSecond"));
    select(box, 6, 5);
    QCOMPARE(box.selstart(), 6);
    QCOMPARE(box.sellength(), 5);
    QCOMPARE(box.seltext(), QStringLiteral("world"));
    // A paragraph break takes one position while seltext returns it as CRLF. From 6, a length of 9
    // covers "world" (5), the break (1) and "Sec" (3), giving "world\r\nSec".
    select(box, 6, 9);
    QCOMPARE(box.seltext(), QStringLiteral("world\r\nSec"));
    box.setseltext(QStringLiteral("there\r\nFir"));
    // "Sec" is replaced inside "Second", which leaves "ond" after the inserted "Fir".
    QCOMPARE(box.text(), QStringLiteral("Hello there\r\nFirond"));
    // Out of range asks are kept inside the text.
    select(box, 1000, 10);
    QCOMPARE(box.selstart(), box.document()->characterCount() - 1);
    QCOMPARE(box.sellength(), 0);
}

void tst_richtextbox::copiesformatwithselectionsource()
{
    // The same word typed twice: its first copy's source pasted over the second keeps the format.
    RichTextBox box;
    // The space that ends \i0 is a delimiter, so of the two spaces only one is text: "offer" is at
    // 0 to 4, " and " at 5 to 9, and the second "offer" at 10 to 14.
    box.settextrtf(QStringLiteral(R"({\rtf1 \b\i offer\b0\i0  and offer})"));
    select(box, 0, 5);
    const QString copied = box.selrtf();
    select(box, 10, 5);
    box.setselrtf(copied);
    QCOMPARE(box.text(), QStringLiteral("offer and offer"));
    select(box, 10, 5);
    QCOMPARE(box.selbold(), std::optional<bool>(true));
    QCOMPARE(box.selitalic(), std::optional<bool>(true));
    // The text between the two words, 5 to 9, stays unbolded, so the pasted format reaches only
    // the replaced range.
    select(box, 5, 5);
    QCOMPARE(box.selbold(), std::optional<bool>(false));

    // Text that is not rich text goes in as it is.
    select(box, 0, 5);
    // A source without an RTF header is inserted as literal text and replaces "offer".
    box.setselrtf(QStringLiteral("bid"));
    QCOMPARE(box.text(), QStringLiteral("bid and offer"));
}

void tst_richtextbox::readsselectionformats_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("bold");
    QTest::addColumn<QString>("italic");
    QTest::addColumn<QString>("underline");

    // "bold italic under plain"
    QTest::newRow("bold word") << 0 << 4 << "yes"
                               << "no"
                               << "no";
    // Positions in the text are: bold 0 to 3, italic 5 to 10, under 12 to 16, plain 18 to 22, 23
    // characters in all. A range of 0 to 11 holds bold and unbolded characters, hence mixed.
    QTest::newRow("bold and italic") << 0 << 11 << "mixed"
                                     << "mixed"
                                     << "no";
    QTest::newRow("underlined") << 12 << 5 << "no"
                                << "no"
                                << "yes";
    QTest::newRow("everything") << 0 << 23 << "mixed"
                                << "mixed"
                                << "mixed";
    // With a length of 0, the format read is the one at the caret: position 2 is inside "bold" and
    // 20 is inside "plain".
    QTest::newRow("caret in bold") << 2 << 0 << "yes"
                                   << "no"
                                   << "no";
    QTest::newRow("caret in plain") << 20 << 0 << "no"
                                    << "no"
                                    << "no";
}

void tst_richtextbox::readsselectionformats()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, bold);
    QFETCH(QString, italic);
    QFETCH(QString, underline);
    RichTextBox box;
    box.settextrtf(QStringLiteral(R"({\rtf1 {\b bold} {\i italic} {\ul under} plain})"));
    select(box, start, length);
    QCOMPARE(describe(box.selbold()), bold);
    QCOMPARE(describe(box.selitalic()), italic);
    QCOMPARE(describe(box.selunderline()), underline);
}

void tst_richtextbox::setsselectionformats()
{
    RichTextBox box;
    box.settext(QStringLiteral("one two three"));
    select(box, 4, 3);
    box.setselbold(true);
    box.setselitalic(true);
    box.setselunderline(true);
    QCOMPARE(box.seltext(), QStringLiteral("two"));
    QCOMPARE(describe(box.selbold()), QStringLiteral("yes"));
    QCOMPARE(describe(box.selitalic()), QStringLiteral("yes"));
    QCOMPARE(describe(box.selunderline()), QStringLiteral("yes"));
    // Range 0 to 7 covers the plain "one " and the bolded "two", so boldness is mixed until it is
    // set for the whole range.
    select(box, 0, 7);
    QCOMPARE(describe(box.selbold()), QStringLiteral("mixed"));
    box.setselbold(false);
    QCOMPARE(describe(box.selbold()), QStringLiteral("no"));
    QCOMPARE(describe(box.selitalic()), QStringLiteral("mixed"));
    // Only boldness changed: the rest of the selection's format stays.
    QVERIFY2(box.textrtf().contains(QStringLiteral("one \\i\\ul two\\i0\\ulnone  three")), qPrintable(box.textrtf()));
}

void tst_richtextbox::alignment()
{
    RichTextBox box;
    box.settextrtf(QStringLiteral(R"({\rtf1\qc one\par\pard two\par\pard three\par})"));
    // Paragraphs sit at "one" 0 to 2, "two" 4 to 6 and "three" 8 to 12. Range 0 to 5 touches the
    // centred first and the left-aligned second, so there is no common alignment and the result is
    // an empty optional.
    select(box, 0, 6); // "one" and part of "two"
    QCOMPARE(box.selalignment(), std::optional<Qt::Alignment>());
    // The new alignment applies to every paragraph the selection touches. Both become
    // right-aligned, as the RTF check below requires, while "three" at 9 stays left.
    box.setselalignment(Qt::AlignRight);
    QCOMPARE(box.selalignment(), std::optional<Qt::Alignment>(Qt::AlignRight));
    select(box, 9, 0);
    QCOMPARE(box.selalignment(), std::optional<Qt::Alignment>(Qt::AlignLeft));
    QVERIFY(box.textrtf().contains(QStringLiteral("\\pard\\qr one\\par\n\\pard\\qr two\\par\n\\pard three")));
}

void tst_richtextbox::rightmargin()
{
    RichTextBox box;
    QCOMPARE(box.lineWrapMode(), QTextEdit::WidgetWidth);
    // The margin is given in twips, 1440 to the inch, so 2880 is two inches. At 96 logical dpi
    // that is 192 pixels of fixed wrap width.
    box.setrightmargin(2880);
    QCOMPARE(box.rightmargin(), 2880);
    QCOMPARE(box.lineWrapMode(), QTextEdit::FixedPixelWidth);
    QCOMPARE(box.lineWrapColumnOrWidth(), qRound(2880 * box.logicalDpiX() / 1440.0));
    // A margin of 0 returns the box to wrapping at the widget's width.
    box.setrightmargin(0);
    QCOMPARE(box.lineWrapMode(), QTextEdit::WidgetWidth);
}

void tst_richtextbox::signalsselectionchange()
{
    RichTextBox box;
    box.settext(QStringLiteral("some words"));
    QSignalSpy spy(&box, &RichTextBox::selchange);
    select(box, 2, 3);
    // The check is at least one, not exactly one, because setting the start and the length may
    // each emit the signal.
    QVERIFY(spy.count() >= 1);
    const int before = spy.count();
    select(box, 5, 0);
    QVERIFY(spy.count() > before);
}

void tst_richtextbox::pastes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");

    // The caret sits between "A " and "B", so each paste gives "A newB". Plain text that holds RTF
    // source is read as RTF and stays bold, while HTML goes in as its text only.
    QTest::newRow("rich text") << "text/rtf" << QByteArray(R"({\rtf1 \b new})") << "A newB" << true;
    QTest::newRow("rich text source as plain text")
        << "text/plain" << QByteArray(R"({\rtf1 \b new})") << "A newB" << true;
    QTest::newRow("plain text") << "text/plain" << QByteArray("new") << "A newB" << false;
    QTest::newRow("html comes as its text") << "text/html" << QByteArray("<b>new</b>") << "A newB" << false;
}

void tst_richtextbox::pastes()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    RichTextBox box;
    box.settext(QStringLiteral("A B"));
    select(box, 2, 0);
    auto *mime = new QMimeData;
    if (format == QStringLiteral("text/html"))
        mime->setHtml(QString::fromUtf8(data));
    else if (format == QStringLiteral("text/plain"))
        mime->setText(QString::fromUtf8(data));
    else
        mime->setData(format, data);
    // QClipboard takes ownership of the mime data, which is why it is created with new and never
    // deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    box.paste();
    QCOMPARE(box.text(), text);
    select(box, 2, 3);
    QCOMPARE(box.selbold(), std::optional<bool>(bold));
}

void tst_richtextbox::copiesasrichtext()
{
    RichTextBox box;
    box.settextrtf(QStringLiteral(R"({\rtf1 plain {\b strong} end})"));
    // "plain " takes positions 0 to 5, so 6 and 6 select exactly "strong", which is copied both as
    // plain text and as RTF that keeps \b.
    select(box, 6, 6);
    box.copy();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->text(), QStringLiteral("strong"));
    QVERIFY(copied->data(QStringLiteral("text/rtf")).contains("\\b strong"));
}

QTEST_MAIN(tst_richtextbox)
#include "tst_richtextbox.moc"
