/*
 * Tests the RTF reader and writer: reading source into a QTextDocument, inserting it at a cursor,
 * writing a document or a selection back as RTF, and round trips between the two. Helpers in the
 * anonymous namespace read with a fixed Arial 12 default font, flatten a document to text, and
 * describe character and paragraph formats as short strings, so each data row can state what it
 * expects in plain words such as "Arial 12 bold". Reading tests compare text or formats, writing
 * tests look for fragments in the output or read it back, and round trips compare per-character
 * dumps and require a second write to give identical source.
 */
#include "core/richtext/rtfreader.h"
#include "core/richtext/rtfwriter.h"
#include "support/rtfsamples.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QtTest>

using namespace keldo;

namespace {

// Every expected format that has no font or size of its own falls back to this one, which is why
// "Arial 12" appears throughout the rows.
QFont defaultfont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(12);
    return font;
}

// Reads into a fresh document with the letter box's default font.
std::unique_ptr<QTextDocument> read(const QString &source)
{
    // The default font is set before reading, so text with no font of its own resolves to Arial
    // 12; a refused source gives null, which the tests check with QVERIFY.
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(defaultfont());
    if (!readrtf(source, *document))
        return nullptr;
    return document;
}

// The document's characters as held, paragraphs joined by "\n".
QString textof(const QTextDocument &document)
{
    // toRawText keeps characters that toPlainText would convert, such as the non-breaking space
    // and the U+2028 line separator, so rows can expect them; only the paragraph separator between
    // blocks becomes a newline.
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// A character format as it shows: the font resolved against the document's default.
QString describe(const QTextCharFormat &format, const QTextDocument &document)
{
    // Style flags come from the format's font with its unset properties filled from the document
    // default, so they show what the text looks like.
    const QFont font = format.font().resolve(document.defaultFont());
    QStringList parts;
    const QStringList families = format.fontFamilies().toStringList();
    // The family is the format's first listed family, or the default font's when it names none;
    // the size is the format's own point size, or else the default's.
    parts << (families.isEmpty() ? document.defaultFont().family() : families.first());
    parts << QString::number(format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                            : document.defaultFont().pointSizeF());
    if (font.bold())
        parts << QStringLiteral("bold");
    if (font.italic())
        parts << QStringLiteral("italic");
    if (font.underline())
        parts << QStringLiteral("underline");
    if (font.strikeOut())
        parts << QStringLiteral("strike");
    // A colour shows only when the format sets a brush, so \cf2 in the colour row gives "Arial 12
    // #0000ff" while \cf0 is expected to add nothing.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        parts << format.foreground().color().name();
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        parts << QStringLiteral("on ") + format.background().color().name();
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << QStringLiteral("super");
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << QStringLiteral("sub");
    // The parts are joined with single spaces in a fixed order: family, size, style flags, colour,
    // background, then raised or lowered position.
    return parts.join(u' ');
}

// The format of the first character of the first occurrence of text.
QString formatof(const QTextDocument &document, const QString &text)
{
    const QTextCursor found = document.find(text);
    if (found.isNull())
        return QStringLiteral("(not found)");
    // The const_cast only lets a cursor be built on the document; the cursor reads one format and
    // changes nothing.
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    // A cursor's charFormat is the format of the character before its position, so one past the
    // start of the match gives the first matched character's format.
    cursor.setPosition(found.selectionStart() + 1);
    return describe(cursor.charFormat(), document);
}

// Every character with its format and every paragraph with its layout, for comparing documents.
QStringList dump(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat f = block.blockFormat();
        // Alignment is masked to its horizontal part without AlignAbsolute, so left alignment
        // compares equal whether or not the absolute flag is set.
        lines << QStringLiteral("paragraph align=%1 left=%2 right=%3 first=%4 before=%5 after=%6 page=%7")
                     .arg(int(f.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute))
                     .arg(f.leftMargin())
                     .arg(f.rightMargin())
                     .arg(f.textIndent())
                     .arg(f.topMargin())
                     .arg(f.bottomMargin())
                     .arg(bool(f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore));
        // There is one line per character rather than per fragment, so two documents compare equal
        // even when their runs are split into fragments differently.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            for (QChar c : fragment.text())
                lines << QStringLiteral("%1 %2").arg(c).arg(describe(fragment.charFormat(), document));
        }
    }
    return lines;
}

QByteArray pngbytes(int width, int height)
{
    // A solid red image of the given pixel size, encoded as PNG bytes for embedding as \pngblip
    // data.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

quint32 crc32(const QByteArray &bytes)
{
    // The CRC-32 that PNG chunks carry, computed bit by bit in reflected form, starting from all
    // ones and inverted at the end.
    quint32 crc = 0xFFFFFFFF;
    for (char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

QList<QTextImageFormat> images(const QTextDocument &document)
{
    // Image formats are collected in document order, so found[0] is the first picture in the text.
    QList<QTextImageFormat> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                found << it.fragment().charFormat().toImageFormat();
        }
    }
    return found;
}

} // namespace

// The slots are declared here and defined below; each X_data fills the rows that slot X runs on.
class tst_rtf : public QObject {
    Q_OBJECT

private slots:
    void readstext_data();
    void readstext();
    void readssamples_data();
    void readssamples();
    void readscharacterformats_data();
    void readscharacterformats();
    void readsparagraphformats_data();
    void readsparagraphformats();
    void emptyparagraphkeepsitsmarkformat();
    void refusesplaintext();
    void readspictures();
    void skipsbadpictures_data();
    void skipsbadpictures();
    void insertsatcursor_data();
    void insertsatcursor();

    void writesescapes_data();
    void writesescapes();
    void keepsonefomatrunwhole();
    void writesselection_data();
    void writesselection();
    void rewritessource_data();
    void rewritessource();
    void takesvaluesintosource_data();
    void takesvaluesintosource();
    void roundtrip_data();
    void roundtrip();
    void roundtripsrandomtext();
    void roundtripspictures();
};

void tst_rtf::readstext_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << R"({\rtf1 Hello})"
                           << "Hello";
    QTest::newRow("paragraphs") << R"({\rtf1 One\par Two})"
                                << "One\nTwo";
    // A trailing \par ends the last paragraph instead of opening an empty one, while a second \par
    // after it does leave an empty paragraph, as the next row shows.
    QTest::newRow("last mark is the document's end") << R"({\rtf1 One\par Two\par})"
                                                     << "One\nTwo";
    QTest::newRow("empty last paragraph") << R"({\rtf1 One\par\par})"
                                          << "One\n";
    // A backslash followed by a raw newline acts as a paragraph mark, whereas bare CR and LF in
    // the source are dropped.
    QTest::newRow("backslash before newline") << "{\\rtf1 One\\\nTwo}"
                                              << "One\nTwo";
    QTest::newRow("raw line ends ignored") << "{\\rtf1 a\r\nb\nc}"
                                           << "abc";
    // Bytes from \' escapes are decoded as windows-1252, including the range 0x80 to 0x9f where
    // that code page differs from Latin-1.
    QTest::newRow("windows-1252") << R"({\rtf1\ansi caf\'e9 \'80 \'93q\'94 \'85})"
                                  << QString::fromUtf8("caf\u00e9 \u20ac \u201cq\u201d \u2026");
    QTest::newRow("hex escape upper case") << R"({\rtf1 \'C9t\'E9})" << QString::fromUtf8("\u00c9t\u00e9");
    QTest::newRow("unicode, default skip") << R"({\rtf1 \u20320?\u22909?!})" << QString::fromUtf8("\u4f60\u597d!");
    QTest::newRow("unicode, skip two escapes") << R"({\rtf1\uc2\u20320\'c4\'e3 x})" << QString::fromUtf8("\u4f60 x");
    QTest::newRow("unicode, no skip") << R"({\rtf1\uc0\u233 x})" << QString::fromUtf8("\u00e9x");
    QTest::newRow("skip count is the group's")
        << R"({\rtf1{\uc2\u20320 ab}\u233 ?c})" << QString::fromUtf8("\u4f60\u00e9c");
    // Negative values are 16-bit code units written as signed numbers: -3913 plus 65536 is 61623,
    // which is U+F0B7.
    QTest::newRow("negative unicode") << R"({\rtf1 \u-3913?})" << QString(QChar(0xF0B7));
    // In the same way -10179 and -8704 give U+D83D and U+DE00, a surrogate pair that is read as
    // the single character U+1F600.
    QTest::newRow("surrogate pair") << R"({\rtf1 \u-10179?\u-8704?})" << QString::fromUtf8("\U0001F600");
    // A high surrogate with no low surrogate after it becomes U+FFFD.
    QTest::newRow("lone surrogate") << R"({\rtf1 a\u-10179?b})" << QString::fromUtf8("a\uFFFDb");
    QTest::newRow("skip stops at a brace") << R"({\rtf1\uc3{\u233}xyz})" << QString::fromUtf8("\u00e9xyz");
    QTest::newRow("nested groups") << R"({\rtf1 a{b{\b c}d}e})"
                                   << "abcde";
    // A \* destination the reader does not know is skipped with everything nested in it, while an
    // unknown control word without \* leaves its text in place, as the next row shows.
    QTest::newRow("unknown ignorable destination") << R"({\rtf1 a{\*\unknownthing hidden {\b x}}b})"
                                                   << "ab";
    QTest::newRow("unknown word keeps its text") << R"({\rtf1 a{\foo visible}b})"
                                                 << "avisibleb";
    // These destinations are skipped even without \*, so document information, styles, headers and
    // footnotes add no text.
    QTest::newRow("known destinations without star")
        << R"({\rtf1{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}{\header Head}{\footnote Note}a})"
        << "a";
    // A field shows only its \fldrslt text; the instruction, with or without \*, stays hidden.
    QTest::newRow("field shows its result")
        << R"({\rtf1 see {\field{\*\fldinst HYPERLINK "http://example.com/"}{\fldrslt here}} now})"
        << "see here now";
    QTest::newRow("field instruction without star") << R"({\rtf1 p{\field{\fldinst PAGE}{\fldrslt 3}}})"
                                                    << "p3";
    // \v hides text until \v0 or the end of its group.
    QTest::newRow("hidden text") << R"({\rtf1 a{\v secret}b\v hidden\v0 c})"
                                 << "abc";
    QTest::newRow("symbols") << R"({\rtf1 \{\}\\\~\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\_})"
                             << QString::fromUtf8("{}\\\u00a0\u2014\u2013\u2022\u2018\u2019\u201c\u201d\u2011");
    QTest::newRow("tab and line") << R"({\rtf1 a\tab b\line c})" << QString::fromUtf8("a\tb\u2028c");
    QTest::newRow("optional hyphen") << R"({\rtf1 co\-operate})"
                                     << "cooperate";
    // A control word's parameter ends at the first non-digit, so \b1bold turns bold on and then
    // reads the text bold.
    QTest::newRow("parameter then text") << R"({\rtf1\b1bold})"
                                         << "bold";
    // Only the first blank after a control word is its delimiter; the second blank is text.
    QTest::newRow("delimiting space only once") << R"({\rtf1\b  two})"
                                                << " two";
    // \bin3 takes the next three characters as raw data, so the braces in them are not counted as
    // groups and the brace after them closes the blob.
    QTest::newRow("binary data is not parsed") << R"({\rtf1 a{\*\blob\bin3 {{{}b})"
                                               << "ab";
    // A \bin count that runs past the input stops reading but keeps the text read before it.
    QTest::newRow("binary data past the end") << R"({\rtf1 a\bin999999999 xyz)"
                                              << "a";
    // Anything after the closing brace of the outer group is ignored, while an unclosed document
    // keeps all text read so far, as the next two rows show.
    QTest::newRow("text after the document") << R"({\rtf1 a}b)"
                                             << "a";
    QTest::newRow("cut short") << R"({\rtf1 a{\b b)"
                               << "ab";
    QTest::newRow("hex escape cut short") << R"({\rtf1 a\'4)"
                                          << "a";
    // Control characters and the document's own structural characters, the paragraph separator and
    // the object replacement character, are dropped whether they come raw or as an escape.
    QTest::newRow("control characters dropped") << QString::fromUtf8("{\\rtf1 a\x01\x02\u2029\uFFFC\\'07b}") << "ab";
    // \listtext shows as text, but the older \pn numbering destination is hidden and only \pntext
    // shows.
    QTest::newRow("list text shown") << R"({\rtf1{\listtext\'b7\tab}Item})" << QString::fromUtf8("\u00b7\tItem");
    QTest::newRow("old-style list number hidden") << R"({\rtf1{\*\pn\pnlvlblt{\pntxtb\'b7}}{\pntext 1.\tab}Item})"
                                                  << "1.\tItem";
    // Entries of the font and colour tables never become text.
    QTest::newRow("tables do not leak") << R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red1\green2\blue3;}x})"
                                        << "x";
    // \nonshppict is skipped and the \shppict bytes decode to no image, so only a and b remain,
    // with no object character between them.
    QTest::newRow("shape picture preferred")
        << R"({\rtf1 a{\*\shppict{\pict\pngblip 00}}{\nonshppict{\pict\wmetafile8 00}}b})"
        << "ab";
    // \page ends a paragraph like \par, but directly after a \par it adds no second paragraph.
    QTest::newRow("page break ends the paragraph") << R"({\rtf1 a\page b})"
                                                   << "a\nb";
    QTest::newRow("page break after a mark") << R"({\rtf1 a\par\page b})"
                                             << "a\nb";
    // Blanks before the opening brace are accepted, unlike a blank between the brace and \rtf1,
    // which refusesplaintext rejects.
    QTest::newRow("blanks before the document") << " \r\n{\\rtf1 x}"
                                                << "x";
}

void tst_rtf::readstext()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    const auto document = read(source);
    QVERIFY(document);
    QCOMPARE(textof(*document), text);
}

void tst_rtf::readssamples_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    // Rows come from the shared sample list, each named by the sample's own name.
    for (const test::RtfSample &sample : test::rtfsamples())
        QTest::newRow(qPrintable(sample.name)) << sample.source << sample.text;
    // rtffrombytes turns raw file bytes into source, and the expected text shows the high bytes
    // read as windows-1252; the blank after \x80 also stops the C++ hex escape from taking the 5
    // as another digit.
    QTest::newRow("from file bytes") << rtffrombytes("{\\rtf1 na\xefve \x80 5}")
                                     << QString::fromUtf8("na\u00efve \u20ac 5");
}

void tst_rtf::readssamples()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    const auto document = read(source);
    QVERIFY(document);
    QCOMPARE(textof(*document), text);
}

void tst_rtf::readscharacterformats_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");

    // A shared table with f0 Arial, f1 Times New Roman and f2 Courier New, used by several rows
    // with different \deff values.
    const QString fonts =
        R"({\fonttbl{\f0\fswiss Arial;}{\f1\froman\fcharset0 Times New Roman;}{\f2\fmodern Courier New;}})";
    // \fs counts half points, so \fs28 is 14 points.
    QTest::newRow("font and size") << R"({\rtf1\deff0)" + fonts + R"(\f1\fs28 Hello})"
                                   << "Hello"
                                   << "Times New Roman 14";
    QTest::newRow("default font") << R"({\rtf1\deff2)" + fonts + R"( x})"
                                  << "x"
                                  << "Courier New 12";
    // \plain resets every character property, the font included, to the document default.
    QTest::newRow("plain goes back to the default font")
        << R"({\rtf1\deff0)" + fonts + R"(\f1\fs40\b\i\ul\strike x\plain y})"
        << "y"
        << "Arial 12";
    // Nested \panose and \falt groups inside an entry do not become part of the font name.
    QTest::newRow("font name with panose and alternative")
        << R"({\rtf1{\fonttbl{\f0\froman{\*\panose 02020603050405020304}Times New Roman{\*\falt Times};}}\f0 x})"
        << "x"
        << "Times New Roman 12";
    // Entries may also follow one another without braces, each one closed by its semicolon.
    QTest::newRow("font table without groups") << R"({\rtf1{\fonttbl\f0\fnil Arial;\f1\fnil Verdana;}\f1 x})"
                                               << "x"
                                               << "Verdana 12";
    // An escaped semicolon is part of the name and does not end the entry.
    QTest::newRow("escaped font name") << R"({\rtf1{\fonttbl{\f0 Caf\'e9\'3b Sans;}}\f0 x})"
                                       << "x" << QString::fromUtf8("Caf\u00e9; Sans 12");
    // Formats are reused while the character state stays the same; what the state does not hold
    // (the default font, the tables) changes what it shows as.
    QTest::newRow("default font changed in the text") << R"({\rtf1\deff0)" + fonts + R"( a\par\deff2 b})"
                                                      << "b"
                                                      << "Courier New 12";
    // The same source as the row before: text read before \deff2 keeps Arial, so a change of
    // default font must not alter formats already handed out.
    QTest::newRow("text before the default font changed") << R"({\rtf1\deff0)" + fonts + R"( a\par\deff2 b})"
                                                          << "a"
                                                          << "Arial 12";
    // A change of default font in the middle of a paragraph affects only the text after it.
    QTest::newRow("default font changed within a paragraph") << R"({\rtf1\deff0)" + fonts + R"( ab\deff1 cd})"
                                                             << "ab"
                                                             << "Arial 12";
    QTest::newRow("after a change within a paragraph") << R"({\rtf1\deff0)" + fonts + R"( ab\deff1 cd})"
                                                       << "cd"
                                                       << "Times New Roman 12";
    // \plain after \deff2 takes the new default, Courier New, and not the default that was set at
    // the start.
    QTest::newRow("plain after a default font change") << R"({\rtf1\deff0)" + fonts + R"(\b a\plain b\deff2\plain c})"
                                                       << "c"
                                                       << "Courier New 12";
    // A later font table replaces earlier entries that have the same number.
    QTest::newRow("font renamed by a later table")
        << R"({\rtf1{\fonttbl{\f0 Arial;}}\f0 a\par{\fonttbl{\f0 Verdana;}}\f0 b})"
        << "b"
        << "Verdana 12";
    // An unknown font number falls back to the document's default font, Arial from the helper, and
    // not to the table's only entry.
    QTest::newRow("unknown font number") << R"({\rtf1{\fonttbl{\f0 Verdana;}}\f7 x})"
                                         << "x"
                                         << "Arial 12";
    QTest::newRow("half points") << R"({\rtf1\fs21 x})"
                                 << "x"
                                 << "Arial 10.5";
    QTest::newRow("bold") << R"({\rtf1 \b B\b0 N})"
                          << "B"
                          << "Arial 12 bold";
    QTest::newRow("bold off") << R"({\rtf1 \b B\b0 N})"
                              << "N"
                              << "Arial 12";
    QTest::newRow("group restores") << R"({\rtf1 {\b\i\ul bold} plain})"
                                    << "plain"
                                    << "Arial 12";
    QTest::newRow("italic, underline, strike") << R"({\rtf1 \i\ul\strike x})"
                                               << "x"
                                               << "Arial 12 italic underline strike";
    QTest::newRow("underline none") << R"({\rtf1 \ul a\ulnone b})"
                                    << "b"
                                    << "Arial 12";
    QTest::newRow("underline zero") << R"({\rtf1 \ul a\ul0 b})"
                                    << "b"
                                    << "Arial 12";
    QTest::newRow("double underline") << R"({\rtf1 \uldb x})"
                                      << "x"
                                      << "Arial 12 underline";
    // Colour table entry 0 is the empty one before the first semicolon and means automatic, so
    // \cf2 takes the third entry and \cf0 sets no colour.
    QTest::newRow("colour") << R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf2 blue\cf0 auto})"
                            << "blue"
                            << "Arial 12 #0000ff";
    QTest::newRow("auto colour") << R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf2 blue\cf0 auto})"
                                 << "auto"
                                 << "Arial 12";
    // An index past the end of the table sets no colour.
    QTest::newRow("colour beyond the table") << R"({\rtf1{\colortbl;\red255\green0\blue0;}\cf9 x})"
                                             << "x"
                                             << "Arial 12";
    // \highlight sets the background brush, which describe shows as "on" followed by the colour.
    QTest::newRow("highlight") << R"({\rtf1{\colortbl;\red255\green255\blue0;}\highlight1 x})"
                               << "x"
                               << "Arial 12 on #ffff00";
    QTest::newRow("superscript") << R"({\rtf1 m\super 2\nosupersub x})"
                                 << "2"
                                 << "Arial 12 super";
    QTest::newRow("subscript") << R"({\rtf1 H\sub 2\nosupersub O})"
                               << "2"
                               << "Arial 12 sub";
    QTest::newRow("no super after nosupersub") << R"({\rtf1 m\super 2\nosupersub x})"
                                               << "x"
                                               << "Arial 12";
    // A size far beyond 32-bit range is capped rather than overflowing; the row expects the capped
    // point size.
    QTest::newRow("size is capped") << R"({\rtf1\fs99999999999 x})"
                                    << "x"
                                    << "Arial 1638";
    // These rows index rtfsamples by position, so they depend on the order of that list.
    QTest::newRow("sample heading") << test::rtfsamples()[0].source << "Open House"
                                    << "Arial 14 bold";
    QTest::newRow("sample colour") << test::rtfsamples()[0].source << "Sunday"
                                   << "Calibri 11 #ff0000";
    QTest::newRow("sample italic") << test::rtfsamples()[0].source << "Caf"
                                   << "Calibri 11 italic";
    QTest::newRow("sample link") << test::rtfsamples()[1].source << "See the photos"
                                 << "Arial 12 underline #0000ff";
    QTest::newRow("sample tag") << test::rtfsamples()[1].source << "<firstname>"
                                << "Arial 12";
}

void tst_rtf::readscharacterformats()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(QString, format);
    const auto document = read(source);
    QVERIFY(document);
    QCOMPARE(formatof(*document, text), format);
}

void tst_rtf::readsparagraphformats_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<double>>("lengths"); // left, right, first line, before, after (pixels)

    const QList<double> none{0, 0, 0, 0, 0};
    QTest::newRow("left") << R"({\rtf1 x})" << 0 << int(Qt::AlignLeft) << none;
    QTest::newRow("centred") << R"({\rtf1\qc x})" << 0 << int(Qt::AlignHCenter) << none;
    QTest::newRow("right") << R"({\rtf1\qr x})" << 0 << int(Qt::AlignRight) << none;
    QTest::newRow("justified") << R"({\rtf1\qj x})" << 0 << int(Qt::AlignJustify) << none;
    // Lengths are in twips at 15 to a pixel: \li720 gives 48, \ri360 gives 24, \fi-360 gives -24,
    // \sb120 gives 8 and \sa240 gives 16.
    QTest::newRow("indents and spacing") << R"({\rtf1\li720\ri360\fi-360\sb120\sa240 x})" << 0 << int(Qt::AlignLeft)
                                         << QList<double>{48, 24, -24, 8, 16};
    // Paragraph properties belong to the paragraph that their \par ends, and \pard resets them for
    // the next paragraph.
    QTest::newRow("properties at the mark, first")
        << R"({\rtf1\qc centred\par\pard left\par})" << 0 << int(Qt::AlignHCenter) << none;
    QTest::newRow("pard resets, second") << R"({\rtf1\qc\li720 centred\par\pard left\par})" << 1 << int(Qt::AlignLeft)
                                         << none;
    // Without \pard the properties carry over into the following paragraphs.
    QTest::newRow("properties carry on without pard")
        << R"({\rtf1\qr a\par b\par})" << 1 << int(Qt::AlignRight) << none;
    // A last paragraph ended by its group's closing brace rather than by \par still takes the
    // properties set in that group.
    QTest::newRow("last paragraph in a group") << R"({\rtf1 a\par{\pard\qc b}})" << 1 << int(Qt::AlignHCenter) << none;
    // A huge indent is capped; the row expects 2112 pixels instead of the twips divided by 15.
    QTest::newRow("huge indent capped") << R"({\rtf1\li999999999 x})" << 0 << int(Qt::AlignLeft)
                                        << QList<double>{2112, 0, 0, 0, 0};
    // 200 / 15.0 is 200 twips of space after, in pixels.
    QTest::newRow("sample centred heading")
        << test::rtfsamples()[0].source << 0 << int(Qt::AlignHCenter) << QList<double>{0, 0, 0, 0, 200 / 15.0};
    QTest::newRow("sample list item") << test::rtfsamples()[1].source << 1 << int(Qt::AlignLeft)
                                      << QList<double>{48, 0, -24, 0, 0};
}

void tst_rtf::readsparagraphformats()
{
    QFETCH(QString, source);
    QFETCH(int, paragraph);
    QFETCH(int, alignment);
    QFETCH(QList<double>, lengths);
    const auto document = read(source);
    QVERIFY(document);
    // findBlockByNumber counts from 0, so paragraph 1 is the second block.
    const QTextBlock block = document->findBlockByNumber(paragraph);
    QVERIFY(block.isValid());
    const QTextBlockFormat format = block.blockFormat();
    QCOMPARE(int(format.alignment() & Qt::AlignHorizontal_Mask), alignment);
    const QList<double> actual{format.leftMargin(), format.rightMargin(), format.textIndent(), format.topMargin(),
                               format.bottomMargin()};
    QCOMPARE(actual, lengths);
}

void tst_rtf::emptyparagraphkeepsitsmarkformat()
{
    // A blank line typed in large type keeps its height when read back.
    const auto document = read(R"({\rtf1 a\par\fs48\par b})");
    QVERIFY(document);
    QCOMPARE(document->blockCount(), 3);
    // \fs48 is 24 points; since block 1 has no characters, the size is held on the block's own
    // character format.
    QCOMPARE(document->findBlockByNumber(1).charFormat().fontPointSize(), 24.0);

    const auto breaks = read(R"({\rtf1 a\page b\par c})");
    QVERIFY(breaks);
    // \page after a puts the page break on b's paragraph, block 1, and c, which follows a plain
    // \par, has none.
    QVERIFY(breaks->findBlockByNumber(1).blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    QVERIFY(!(breaks->findBlockByNumber(2).blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore));
}

void tst_rtf::refusesplaintext()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("kept"));
    // None of these sources is RTF: plain text, an empty string, a cut-off header, text before the
    // brace, and a blank between the brace and \rtf1.
    for (const QString &source : {QStringLiteral("Hello"), QStringLiteral(""), QStringLiteral("{\\rt"),
                                  QStringLiteral("rtf1 {\\rtf1 x}"), QStringLiteral("{ \\rtf1 x}")}) {
        QVERIFY2(!isrtf(source), qPrintable(source));
        // A refused read must leave the target document exactly as it was.
        QVERIFY(!readrtf(source, document));
        QCOMPARE(textof(document), QStringLiteral("kept"));
    }
}

void tst_rtf::readspictures()
{
    const QByteArray png = pngbytes(4, 3);
    // The first picture carries hex text; the second carries raw bytes after \bin with their exact
    // count.
    const QString hex = QString::fromLatin1(png.toHex());
    // Sized by the goal in twips, scaled by percent; a binary picture read byte for byte.
    const QString source = QStringLiteral("{\\rtf1 a{\\pict\\pngblip\\picw4\\pich3\\picwgoal1440\\pichgoal720 %1}"
                                          "b{\\*\\shppict{\\pict\\pngblip\\picscalex50\\picscaley200\\bin%2 %3}}"
                                          "{\\nonshppict{\\pict\\wmetafile8 0102}}c}")
                               .arg(hex)
                               .arg(png.size())
                               .arg(rtffrombytes(png));
    const auto document = read(source);
    QVERIFY(document);
    // Each picture is one U+FFFC in the text; the \nonshppict metafile is not read, so two
    // pictures appear, not three.
    QCOMPARE(textof(*document), QStringLiteral("a\uFFFCb\uFFFCc"));
    const QList<QTextImageFormat> found = images(*document);
    QCOMPARE(found.size(), 2);
    // Goals are twips, so 1440 and 720 give 96 by 48 pixels, and the goal decides the shown size
    // over the \picw4\pich3 pixel size.
    QCOMPARE(found[0].width(), 96.0);
    QCOMPARE(found[0].height(), 48.0);
    // Without goals the scale applies to the picture's own 4 by 3 pixels: 50 percent of 4 is 2 and
    // 200 percent of 3 is 6.
    QCOMPARE(found[1].width(), 2.0);
    QCOMPARE(found[1].height(), 6.0);
    // Each picture gets its own resource name, so the two do not replace each other.
    QVERIFY(found[0].name() != found[1].name());
    // The binary picture decodes back to its full 4 by 3 red pixels; the scale changes only the
    // size it is shown at.
    const QImage image = document->resource(QTextDocument::ImageResource, QUrl(found[1].name())).value<QImage>();
    QCOMPARE(image.size(), QSize(4, 3));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
}

void tst_rtf::skipsbadpictures_data()
{
    QTest::addColumn<QString>("source");
    // A PNG header that claims a picture far too large to decode.
    QByteArray huge = pngbytes(1, 1);
    // Bytes 16 to 23 are the width and height fields of the header chunk, big-endian, after the
    // 8-byte signature and the chunk's length and type.
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0; // width 100000
    huge[20] = 0x00, huge[21] = 0x01, huge[22] = 0x86, huge[23] = 0xA0; // height 100000
    // The chunk's CRC covers its type and 13 data bytes, 17 bytes from offset 12, and is stored
    // big-endian at 29 to 32; recomputing it keeps the file well-formed, so only its size can
    // cause the refusal.
    const quint32 crc = crc32(huge.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    QTest::newRow("too many pixels")
        << QStringLiteral("{\\rtf1 a{\\pict\\pngblip %1}b}").arg(QLatin1String(huge.toHex()));
    // These bytes decode as no image at all.
    QTest::newRow("not a picture") << QStringLiteral("{\\rtf1 a{\\pict\\jpegblip 0102030405}b}");
    // PNG bytes under \wmetafile8 are not read as a picture.
    QTest::newRow("metafile")
        << QStringLiteral("{\\rtf1 a{\\pict\\wmetafile8 %1}b}").arg(QLatin1String(pngbytes(2, 2).toHex()));
    // A picture inside hidden text adds nothing.
    QTest::newRow("hidden")
        << QStringLiteral("{\\rtf1 a{\\v{\\pict\\pngblip %1}}b}").arg(QLatin1String(pngbytes(2, 2).toHex()));
    QTest::newRow("cut short")
        << QStringLiteral("{\\rtf1 a{\\pict\\pngblip %1").arg(QLatin1String(pngbytes(2, 2).toHex()));
}

void tst_rtf::skipsbadpictures()
{
    QFETCH(QString, source);
    const auto document = read(source);
    QVERIFY(document);
    QVERIFY(images(*document).isEmpty());
    // The read still succeeds and keeps the text before the picture.
    QVERIFY(textof(*document).startsWith(u'a'));
}

void tst_rtf::insertsatcursor_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("insertedformat");

    // The target holds ABCD; anchor and position choose where the source goes, and equal values
    // give an insertion point, so 2 gives ABxCD.
    QTest::newRow("inside a paragraph") << R"({\rtf1 \b x})" << 2 << 2 << "ABxCD"
                                        << "Arial 12 bold";
    // 1 to 3 selects BC, which xy replaces.
    QTest::newRow("replaces the selection") << R"({\rtf1 \i xy})" << 1 << 3 << "AxyD"
                                            << "Arial 12 italic";
    // Unlike a whole read, an inserted trailing \par does split the paragraph and moves CD onto a
    // new one.
    QTest::newRow("trailing mark splits") << R"({\rtf1 x\par})" << 2 << 2 << "ABx\nCD"
                                          << "Arial 12";
    // At 4, the end of the text, the inserted second paragraph y follows on its own line.
    QTest::newRow("several paragraphs") << R"({\rtf1 x\par y})" << 4 << 4 << "ABCDx\ny"
                                        << "Arial 12";
}

void tst_rtf::insertsatcursor()
{
    QFETCH(QString, source);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(QString, insertedformat);
    QTextDocument document;
    document.setDefaultFont(defaultfont());
    document.setPlainText(QStringLiteral("ABCD"));
    QTextCursor cursor(&document);
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    QVERIFY(insertrtf(source, cursor));
    QCOMPARE(textof(document), text);
    QCOMPARE(formatof(document, QStringLiteral("x")), insertedformat);
    // The existing A keeps Arial 12, so inserted formats do not spread to text outside the
    // insertion.
    QCOMPARE(formatof(document, QStringLiteral("A")), QStringLiteral("Arial 12"));

    // Plain text is not taken as rich text.
    QTextCursor other(&document);
    // other sits at position 0; a refused source changes nothing.
    QVERIFY(!insertrtf(QStringLiteral("plain"), other));
    QCOMPARE(textof(document), text);
}

void tst_rtf::writesescapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("backslash and braces") << "a\\b{c}"
                                          << R"(a\\b\{c\})";
    // Characters found in windows-1252 become \' escapes, such as é, the euro sign and the em dash
    // here.
    QTest::newRow("windows-1252") << QString::fromUtf8("caf\u00e9 \u20ac\u2014") << R"(caf\'e9 \'80\'97)";
    QTest::newRow("beyond the code page") << QString::fromUtf8("\u4f60") << R"(\u20320?)";
    QTest::newRow("high code unit") << QString::fromUtf8("\uF0B7") << R"(\u-3913?)";
    QTest::newRow("surrogate pair") << QString::fromUtf8("\U0001F600") << R"(\u-10179?\u-8704?)";
    QTest::newRow("tab") << "a\tb"
                         << R"(a\tab b)";
    // Merge tags are written as typed, with the angle brackets unescaped, so a later text replace
    // can find them.
    QTest::newRow("merge tag") << "Dear <firstname>,"
                               << "Dear <firstname>,";
}

void tst_rtf::writesescapes()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QTextDocument document;
    document.setPlainText(text);
    const QString source = writertf(document);
    QVERIFY2(source.contains(written), qPrintable(source));
    // The written source must be plain ASCII throughout.
    for (QChar c : source)
        QVERIFY2(c.unicode() < 0x80, qPrintable(source));
    // Read back, the source must give the original text.
    const auto back = read(source);
    QVERIFY(back);
    QCOMPARE(textof(*back), text);
}

void tst_rtf::keepsonefomatrunwhole()
{
    // Typed key by key into a box, with formats switched around the tag, as a user writes a template.
    QTextEdit edit;
    edit.document()->setDefaultFont(defaultfont());
    // Dear is typed bold, then the tag in normal weight, then the rest in italic, so the tag is
    // one run in one format.
    edit.setFontWeight(QFont::Bold);
    QTest::keyClicks(&edit, QStringLiteral("Dear "));
    edit.setFontWeight(QFont::Normal);
    QTest::keyClicks(&edit, QStringLiteral("<firstname>"));
    edit.setFontItalic(true);
    QTest::keyClicks(&edit, QStringLiteral(", welcome"));
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(5);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    // Merging an empty format over the < changes no property, and the writer must still give the
    // tag as one unbroken piece.
    cursor.mergeCharFormat(QTextCharFormat()); // an edit that changes nothing splits no run
    const QString source = writertf(*edit.document());
    QVERIFY2(source.contains(QStringLiteral("<firstname>")), qPrintable(source));

    // Half of a tag in bold is two pieces of source and no tag.
    QTextDocument split;
    QTextCursor writer(&split);
    writer.insertText(QStringLiteral("<first"));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    writer.insertText(QStringLiteral("name>"), bold);
    // <first and name> differ in weight, so each is written as its own run with control words
    // between them and the tag never appears whole.
    QVERIFY(!writertf(split).contains(QStringLiteral("<firstname>")));
}

void tst_rtf::writesselection_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("marks");

    // "Hello world" / "Second" / "Third": paragraph marks at 11 and 18.
    QTest::newRow("inside a paragraph") << 6 << 11 << "world" << 0;
    // 6 to 15 takes world, the mark at 11 and Sec.
    QTest::newRow("across a mark") << 6 << 15 << "world\nSec" << 1;
    // 12 to 19 ends just after the mark at 18, so the pasted text ends in a newline.
    QTest::newRow("a whole paragraph with its mark") << 12 << 19 << "Second\n" << 1;
    QTest::newRow("everything") << 0 << 24 << "Hello world\nSecond\nThird" << 2;
    // An empty selection writes no text.
    QTest::newRow("empty") << 3 << 3 << "" << 0;
}

void tst_rtf::writesselection()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, text);
    QFETCH(int, marks);
    QTextDocument document;
    document.setDefaultFont(defaultfont());
    document.setPlainText(QStringLiteral("Hello world\nSecond\nThird"));
    QTextCursor cursor(&document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QString source = writertf(cursor);
    // Counting \par also counts each \pard, which begins with \par, so those are subtracted.
    QCOMPARE(source.count(QStringLiteral("\\par")) - source.count(QStringLiteral("\\pard")), marks);

    // Pasted, it gives back the selected text.
    QTextDocument target;
    QTextCursor at(&target);
    // insertrtf keeps a trailing mark, which is why Second comes back with its newline.
    QVERIFY(insertrtf(source, at));
    QCOMPARE(textof(target), text);
}

void tst_rtf::rewritessource_data()
{
    // Source read and written again keeps what it says, in the writer's words.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("written");

    // The tab stop is kept at 1440 from the margin as given and is written after the indents.
    QTest::newRow("tab stop from the margin") << R"({\rtf1\li1440\fi-720\tx1440 a\tab b\par})"
                                              << R"(\li1440\fi-720\tx1440 )";
    QTest::newRow("tab kinds") << R"({\rtf1\tqc\tx2000\tqr\tx4000\tqdec\tx5000 a\par})"
                               << R"(\tqc\tx2000\tqr\tx4000\tqdec\tx5000)";
    QTest::newRow("default tab width") << R"({\rtf1\deftab360 a\par})"
                                       << R"(\deftab360)";
    // With no \deftab in the source, the writer still writes \deftab720.
    QTest::newRow("usual tab width") << R"({\rtf1 a\par})"
                                     << R"(\deftab720)";
    QTest::newRow("line spacing multiple") << R"({\rtf1\sl360\slmult1 a\par})"
                                           << R"(\sl360\slmult1)";
    QTest::newRow("line spacing exact") << R"({\rtf1\sl-300\slmult0 a\par})"
                                        << R"(\sl-300\slmult0)";
    // \sl without \slmult is written with an explicit \slmult0.
    QTest::newRow("line spacing at least") << R"({\rtf1\sl300 a\par})"
                                           << R"(\sl300\slmult0)";
    // The page break is written as \pagebb on the second paragraph, after its \pard.
    QTest::newRow("page break before") << R"({\rtf1 a\par\pagebb b\par})"
                                       << R"(\pard\pagebb b\par)";
    QTest::newRow("all capitals") << R"({\rtf1 \caps a\par})"
                                  << R"(\caps a)";
    QTest::newRow("small capitals") << R"({\rtf1 \scaps a\par})"
                                    << R"(\scaps a)";
    QTest::newRow("colour table") << R"({\rtf1{\colortbl;\red1\green2\blue3;}\cf1 a\par})"
                                  << R"({\colortbl ;\red1\green2\blue3;})";
    // A semicolon in a font name is written escaped so that it does not end the entry.
    QTest::newRow("font name with a semicolon") << R"({\rtf1{\fonttbl{\f0 A\'3bB;}}\f0 a\par})"
                                                << R"(A\'3bB;)";
}

void tst_rtf::rewritessource()
{
    QFETCH(QString, source);
    QFETCH(QString, written);
    const auto document = read(source);
    QVERIFY(document);
    const QString output = writertf(*document);
    QVERIFY2(output.contains(written), qPrintable(output));
}

void tst_rtf::takesvaluesintosource_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");

    // Braces and backslashes in a value must come back literally.
    QTest::newRow("braces and backslash") << "Acme {East} C:\\homes\\"
                                          << "Dear Acme {East} C:\\homes\\, see you";
    // CR LF, a lone LF and a lone CR each become one paragraph break.
    QTest::newRow("two lines") << "Line one\r\nLine two"
                               << "Dear Line one\nLine two, see you";
    QTest::newRow("line feeds and returns") << "a\nb\rc"
                                            << "Dear a\nb\nc, see you";
    QTest::newRow("beyond ascii") << QString::fromUtf8("Ren\u00e9e \u20ac \u4f60")
                                  << QString::fromUtf8("Dear Ren\u00e9e \u20ac \u4f60, see you");
    // Leading digits must read back as text.
    QTest::newRow("digits first") << "123 Main"
                                  << "Dear 123 Main, see you";
    // Text that looks like control words must come back exactly as typed.
    QTest::newRow("looks like a control word") << "\\par \\b x"
                                               << "Dear \\par \\b x, see you";
    // An empty value just removes the tag.
    QTest::newRow("empty") << ""
                           << "Dear , see you";
}

void tst_rtf::takesvaluesintosource()
{
    // A template written by the writer, a tag in it replaced in the source as the letter merge does.
    QFETCH(QString, value);
    QFETCH(QString, text);
    QTextDocument letter;
    letter.setDefaultFont(defaultfont());
    QTextCursor cursor(&letter);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Dear is bold, the tag italic and the rest in the default format, so the merge can be checked
    // to keep each part's format.
    cursor.insertText(QStringLiteral("Dear "), bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    cursor.insertText(QStringLiteral("<firstname>"), italic);
    cursor.insertText(QStringLiteral(", see you"), QTextCharFormat());
    QString source = writertf(letter);
    QVERIFY(source.contains(QStringLiteral("<firstname>")));
    // rtftext escapes the value as source text, and the replacement happens inside the written
    // source, not in the document.
    source.replace(QStringLiteral("<firstname>"), rtftext(value));

    const auto merged = read(source);
    QVERIFY(merged);
    QCOMPARE(textof(*merged), text);
    QCOMPARE(formatof(*merged, QStringLiteral("Dear")), QStringLiteral("Arial 12 bold"));
    QCOMPARE(formatof(*merged, QStringLiteral(", see")), QStringLiteral("Arial 12"));
    // Skipped for the empty value, where position 6 would fall in the plain text after it.
    if (!value.isEmpty()) {
        QTextCursor first(merged.get());
        // Dear and its blank take 0 to 4 and the value starts at 5, so the format before position
        // 6 is that of the value's first character, which should carry the tag's italic.
        first.setPosition(6); // after the value's first character
        QCOMPARE(describe(first.charFormat(), *merged), QStringLiteral("Arial 12 italic"));
    }
}

void tst_rtf::roundtrip_data()
{
    QTest::addColumn<QString>("html");

    QTest::newRow("plain") << "<p>Just text</p>";
    QTest::newRow("fonts and sizes")
        << "<p><span style=\"font-family:'Times New Roman'; font-size:14pt\">Times</span> "
           "<span style=\"font-family:'Courier New'; font-size:9pt\">Courier</span> Arial</p>";
    QTest::newRow("styles") << "<p><b>bold</b> <i>italic</i> <u>under</u> <s>struck</s> <b><i><u>all</u></i></b></p>";
    QTest::newRow("colours") << "<p><span style=\"color:#ff0000\">red</span> <span style=\"color:#0000ff\">blue</span> "
                                "<span style=\"color:#ff0000; background-color:#ffff00\">marked</span></p>";
    QTest::newRow("alignment") << "<p align=\"center\">c</p><p align=\"right\">r</p><p align=\"justify\">j</p><p>l</p>";
    QTest::newRow("indents and spacing") << "<p style=\"margin-left:48px; margin-right:24px; "
                                            "text-indent:-24px; margin-top:8px; margin-bottom:16px\">x</p>";
    // Empty paragraphs, one of them with its own size, must survive the trip.
    QTest::newRow("empty paragraphs") << "<p>a</p><p></p><p style=\"font-size:20pt\"></p><p>b</p>";
    QTest::newRow("super and sub") << "<p>m<sup>2</sup> H<sub>2</sub>O</p>";
    QTest::newRow("escapes") << QString::fromUtf8("<p>\\ { } caf\u00e9 \u20ac \u4f60 \U0001F600 a&nbsp;b</p>");
    QTest::newRow("page break") << "<p>a</p><p style=\"page-break-before:always\">b</p>";
    // An empty document must round-trip too.
    QTest::newRow("empty document") << "";
}

void tst_rtf::roundtrip()
{
    QFETCH(QString, html);
    QTextDocument original;
    original.setDefaultFont(defaultfont());
    original.setHtml(html);
    const QString source = writertf(original);
    const auto back = read(source);
    QVERIFY(back);
    // Comparing per-character dumps checks every character format and paragraph setting, not just
    // the text.
    QCOMPARE(dump(*back), dump(original));
    // Writing again gives the same source.
    QCOMPARE(writertf(*back), source);
}

void tst_rtf::roundtripsrandomtext()
{
    // Any text, control and surrogate characters included, survives writing and reading but for
    // what a document cannot hold.
    QRandomGenerator random(4);
    // A fixed seed of 4 makes the 200 texts the same on every run; the pool mixes RTF specials,
    // windows-1252 and wider characters, C0 and C1 controls, lone surrogate halves and U+FFFD.
    const char16_t pool[] = {u'a',   u' ',   u'\\',  u'{',   u'}',   u'\t', u';', u'?', 0xe9,   0x80, 0x9f, 0x2014,
                             0x4f60, 0xF0B7, 0xD83D, 0xDE00, 0x2028, 0xA0,  0x01, 0x7f, 0xFFFD, u'0', u'\''};
    for (int round = 0; round < 200; ++round) {
        QString text;
        // bounded(30) gives lengths from 0 to 29, so empty texts occur too.
        const int length = random.bounded(30);
        for (int i = 0; i < length; ++i)
            text += QChar(pool[random.bounded(int(std::size(pool)))]);
        QTextDocument document;
        QTextCursor(&document).insertText(text);
        // The expectation starts from what the document holds after insertText, not from the
        // generated string.
        const QString expected = textof(document);
        const auto back = read(writertf(document));
        QVERIFY(back);
        // Control characters go; surrogates left unpaired after that become replacement characters.
        QString kept;
        for (QChar c : expected) {
            // Tab, newline and every character from U+0020 up are kept, except 0x7f to 0x9f.
            if (c == u'\t' || c == u'\n' || (c.unicode() >= 0x20 && !(c.unicode() >= 0x7f && c.unicode() < 0xa0)))
                kept += c;
        }
        QString wanted;
        // Pairing is judged after controls are dropped: D83D, 0x01, DE00 becomes D83D DE00, one
        // valid character, while a surrogate that is still alone becomes U+FFFD.
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const QChar c = kept[i];
            if (c.isHighSurrogate() && i + 1 < kept.size() && kept[i + 1].isLowSurrogate()) {
                wanted += c;
                wanted += kept[++i];
            } else {
                wanted += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
            }
        }
        QCOMPARE(textof(*back), wanted);
    }
}

void tst_rtf::roundtripspictures()
{
    const QString source = QStringLiteral("{\\rtf1 a{\\pict\\pngblip\\picwgoal900\\pichgoal450 %1}b}")
                               .arg(QLatin1String(pngbytes(6, 3).toHex()));
    const auto document = read(source);
    QVERIFY(document);
    const auto back = read(writertf(*document));
    QVERIFY(back);
    const QList<QTextImageFormat> found = images(*back);
    QCOMPARE(found.size(), 1);
    // Goals of 900 and 450 twips give 60 by 30 pixels, and these survive writing and reading
    // again.
    QCOMPARE(found[0].width(), 60.0);
    QCOMPARE(found[0].height(), 30.0);
    // After the trip the stored image still has its own 6 by 3 pixels.
    QCOMPARE(back->resource(QTextDocument::ImageResource, QUrl(found[0].name())).value<QImage>().size(), QSize(6, 3));
    QCOMPARE(textof(*back), QStringLiteral("a\uFFFCb"));
}

QTEST_MAIN(tst_rtf)
#include "tst_rtf.moc"
