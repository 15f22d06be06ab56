/*
 * Writes a QTextDocument, or one range of it, as RTF source text. A Writer walks the blocks and
 * fragments in the range, turning each block format into paragraph control words and each
 * fragment's character format into a RunFormat. It then emits only the control words that differ
 * from the previous run. Control words wait in m_words until text, a picture or a paragraph mark
 * follows, and fonts and colours are numbered as runs meet them, so both tables are built last and
 * placed ahead of the body. rtftext escapes plain text alone, turning its line breaks into
 * paragraph marks.
 */
#include "core/richtext/rtfwriter.h"

#include "core/storage/windows1252.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace keldo {

namespace {

// 1440 twips per inch divided by 96 pixels per inch gives 15.
constexpr double twipsperpixel = 15.0; // document lengths are pixels of a 96 dpi screen

// Character formatting of one run, in the terms the source uses. The defaults are the state before
// the first run, so the first setformat writes \fs only when the size is not 24 half-points (12
// points). vertical is 1 for superscript, -1 for subscript and 0 for neither; caps is 1 for all
// capitals, 2 for small capitals and 0 for neither; background, like color, indexes the colour
// table, with 0 meaning none.
struct RunFormat {
    int font = 0;
    int halfpoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0; // 0: the colour table's "auto"
    int background = 0;
    int vertical = 0;
    int caps = 0;
};

// Rounds to the nearest twip, so 10.03 pixels becomes 150.45 and then 150.
int twips(double pixels)
{
    return static_cast<int>(std::lround(pixels * twipsperpixel));
}

// Text as source: specials escaped, characters beyond ASCII as \'hh or \uN?.
QString escapedtext(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '\\':
            out += QStringLiteral("\\\\");
            continue;
        case '{':
            out += QStringLiteral("\\{");
            continue;
        case '}':
            out += QStringLiteral("\\}");
            continue;
        case '\t':
            out += QStringLiteral("\\tab ");
            continue;
        case QChar::LineSeparator:
            out += QStringLiteral("\\line ");
            continue;
        case QChar::Nbsp:
            out += QStringLiteral("\\~");
            continue;
        default:
            break;
        }
        // Tab, line separator and no-break space were handled above, so only the remaining C0 and
        // C1 controls are dropped here.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            continue; // control characters are not text
        if (u < 0x80) {
            out += c;
            continue;
        }
        if (const int byte = towindows1252(c); byte >= 0)
            out += QStringLiteral("\\'%1").arg(byte, 2, 16, QChar(u'0'));
        else
            out += QStringLiteral("\\u%1?").arg(u > 32767 ? int(u) - 65536 : int(u));
    }
    return out;
}

// Holds the tables, the current run format and the body as they build up over one write, so each
// write needs a new Writer.
class Writer {
public:
    // Registering the default family first makes it font 0, which is what \deff0 in the header
    // names.
    explicit Writer(const QTextDocument &document) : m_document(document)
    {
        m_default = document.defaultFont();
        fontindex(m_default.family());
    }

    QString write(int start, int end);

private:
    RunFormat runformat(const QTextCharFormat &format);
    void setformat(const RunFormat &format);
    void paragraph(const QTextBlockFormat &format);
    void text(QStringView text);
    void picture(const QTextImageFormat &format);
    void word(const QString &word) { m_words += word; }
    void flushwords(bool beforetext);
    int fontindex(const QString &family);
    int colorindex(const QColor &color);

    const QTextDocument &m_document;
    QFont m_default;
    QStringList m_fonts;
    QHash<QString, int> m_fontindex;
    QList<QColor> m_colors; // written after the leading "auto" entry
    QHash<QRgb, int> m_colorindex;
    RunFormat m_current;
    QString m_words;
    QString m_body;
};

QString Writer::write(int start, int end)
{
    // Clamping to the document's bounds lets callers pass any range.
    start = std::max(start, 0);
    end = std::min(end, m_document.characterCount());
    for (QTextBlock block = m_document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const int blockstart = block.position();
        // For the last block this is characterCount() - 1, so a full-document write ends with a
        // \par. A document holding "Hello" has characterCount 6, and its mark at 5 is written.
        const int separator = blockstart + block.length() - 1; // the paragraph mark's position
        paragraph(block.blockFormat());
        bool wrotetext = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from >= to)
                continue;
            const QString piece = fragment.text().mid(from - fragment.position(), to - from);
            const QTextCharFormat format = fragment.charFormat();
            setformat(runformat(format));
            // Each object replacement character in an image fragment stands for one picture.
            if (format.isImageFormat()) {
                for (QChar c : piece) {
                    if (c == QChar::ObjectReplacementCharacter)
                        picture(format.toImageFormat());
                }
            } else {
                text(piece);
            }
            wrotetext = true;
        }
        // A range ending inside a paragraph leaves out that paragraph's mark, so the last
        // paragraph of a selection is not split on reading.
        const bool withmark = separator >= start && separator < end;
        if (withmark) {
            // An empty paragraph's height comes from its mark's format.
            if (!wrotetext)
                setformat(runformat(block.charFormat()));
            word(QStringLiteral("\\par"));
            flushwords(false);
            // Readers ignore line ends in the source, so this newline only breaks lines for anyone
            // reading the text.
            m_body += u'\n';
        }
    }
    // Words can remain when the range ends after a paragraph's control words but before any of its
    // text.
    flushwords(false);

    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab%1\\uc1\n{\\fonttbl")
                      .arg(std::max(15, twips(m_document.defaultTextOption().tabStopDistance())));
    for (int i = 0; i < m_fonts.size(); ++i)
        out += QStringLiteral("{\\f%1\\fnil %2;}")
                   .arg(i)
                   .arg(escapedtext(m_fonts[i]).replace(u';', QStringLiteral("\\'3b")));
    out += QStringLiteral("}\n");
    // The colour table is written only when a run used a colour. Its leading ";" is the empty
    // entry 0, meaning automatic.
    if (!m_colors.isEmpty()) {
        out += QStringLiteral("{\\colortbl ;");
        for (const QColor &color : std::as_const(m_colors))
            out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(color.red()).arg(color.green()).arg(color.blue());
        out += QStringLiteral("}\n");
    }
    out += m_body;
    out += u'}';
    return out;
}

RunFormat Writer::runformat(const QTextCharFormat &format)
{
    RunFormat run;
    const QStringList families = format.fontFamilies().toStringList();
    // Runs without a family of their own fall back to the document's default font, as every other
    // property does below.
    run.font = fontindex(families.isEmpty() || families.first().isEmpty() ? m_default.family() : families.first());
    double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : m_default.pointSizeF();
    // pointSizeF is -1 for a font sized in pixels, so such runs are written at 12 points.
    if (points <= 0)
        points = 12;
    // Sizes are half-points held between 2 and 3276, so 10.5 points becomes \fs21.
    run.halfpoints = std::clamp(static_cast<int>(std::lround(points * 2)), 2, 3276);
    // Only weights above Medium count as bold, so DemiBold and heavier are written as \b.
    run.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() > QFont::Medium : m_default.bold();
    run.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : m_default.italic();
    // Either underline property being set makes the format decide; otherwise the default font
    // does.
    run.underline =
        format.hasProperty(QTextFormat::FontUnderline) || format.hasProperty(QTextFormat::TextUnderlineStyle)
            ? format.fontUnderline()
            : m_default.underline();
    run.strike = format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : m_default.strikeOut();
    // A brush that is absent or NoBrush leaves the index at 0, the automatic colour.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        run.color = colorindex(format.foreground().color());
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        run.background = colorindex(format.background().color());
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        run.vertical = 1;
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        run.vertical = -1;
    if (format.fontCapitalization() == QFont::AllUppercase)
        run.caps = 1;
    else if (format.fontCapitalization() == QFont::SmallCaps)
        run.caps = 2;
    return run;
}

// Because \pard resets only paragraph properties, the character state carries across paragraphs.
// Comparing against m_current is therefore enough, and only changed properties are written.
void Writer::setformat(const RunFormat &f)
{
    RunFormat &c = m_current;
    if (f.font != c.font)
        word(QStringLiteral("\\f%1").arg(f.font));
    if (f.halfpoints != c.halfpoints)
        word(QStringLiteral("\\fs%1").arg(f.halfpoints));
    if (f.bold != c.bold)
        word(f.bold ? QStringLiteral("\\b") : QStringLiteral("\\b0"));
    if (f.italic != c.italic)
        word(f.italic ? QStringLiteral("\\i") : QStringLiteral("\\i0"));
    if (f.underline != c.underline)
        word(f.underline ? QStringLiteral("\\ul") : QStringLiteral("\\ulnone"));
    if (f.strike != c.strike)
        word(f.strike ? QStringLiteral("\\strike") : QStringLiteral("\\strike0"));
    if (f.color != c.color)
        word(QStringLiteral("\\cf%1").arg(f.color));
    if (f.background != c.background)
        word(QStringLiteral("\\highlight%1").arg(f.background));
    if (f.vertical != c.vertical)
        word(f.vertical > 0   ? QStringLiteral("\\super")
             : f.vertical < 0 ? QStringLiteral("\\sub")
                              : QStringLiteral("\\nosupersub"));
    if (f.caps != c.caps)
        word(f.caps == 1   ? QStringLiteral("\\caps")
             : f.caps == 2 ? QStringLiteral("\\scaps")
                           : QStringLiteral("\\caps0"));
    c = f;
}

void Writer::paragraph(const QTextBlockFormat &format)
{
    // \pard returns to default paragraph properties, so below only what differs from a default is
    // written. Left or unset alignment and zero lengths produce no words.
    word(QStringLiteral("\\pard"));
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        word(QStringLiteral("\\qc"));
    else if (align & (Qt::AlignRight | Qt::AlignTrailing))
        word(QStringLiteral("\\qr"));
    else if (align & Qt::AlignJustify)
        word(QStringLiteral("\\qj"));
    const auto length = [this](const char *name, double pixels) {
        if (const int value = twips(pixels))
            word(QStringLiteral("\\%1%2").arg(QLatin1String(name)).arg(value));
    };
    length("li", format.leftMargin());
    length("ri", format.rightMargin());
    length("fi", format.textIndent());
    length("sb", format.topMargin());
    length("sa", format.bottomMargin());
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // Proportional heights are percentages and 240 is single spacing, so 150% becomes
        // \sl360\slmult1. A minimum height is written as a positive value in twips and a fixed
        // height as a negative one.
        if (format.lineHeight() != 100)
            word(QStringLiteral("\\sl%1\\slmult1").arg(std::lround(format.lineHeight() * 240 / 100)));
        break;
    case QTextBlockFormat::MinimumHeight:
        word(QStringLiteral("\\sl%1\\slmult0").arg(twips(format.lineHeight())));
        break;
    case QTextBlockFormat::FixedHeight:
        word(QStringLiteral("\\sl-%1\\slmult0").arg(twips(format.lineHeight())));
        break;
    default:
        break;
    }
    for (const QTextOption::Tab &tab : format.tabPositions()) {
        if (tab.type == QTextOption::CenterTab)
            word(QStringLiteral("\\tqc"));
        else if (tab.type == QTextOption::RightTab)
            word(QStringLiteral("\\tqr"));
        else if (tab.type == QTextOption::DelimiterTab)
            word(QStringLiteral("\\tqdec"));
        // The layout counts tab stops from where the first line starts; the source from the margin.
        word(QStringLiteral("\\tx%1").arg(twips(tab.position + format.leftMargin() + format.textIndent())));
    }
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        word(QStringLiteral("\\pagebb"));
}

// The space ends the last control word so that following letters are not read as part of it.
// Before \par, a picture group or a newline, the backslash, brace or line end already does that.
void Writer::flushwords(bool beforetext)
{
    if (m_words.isEmpty())
        return;
    m_body += m_words;
    if (beforetext)
        m_body += u' ';
    m_words.clear();
}

void Writer::text(QStringView text)
{
    if (text.isEmpty())
        return;
    flushwords(true);
    m_body += escapedtext(text);
}

void Writer::picture(const QTextImageFormat &format)
{
    // Images the document cannot supply as a QImage or QPixmap resource, or that fail to encode,
    // are left out without a trace.
    const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(format.name()));
    QImage image;
    if (resource.canConvert<QImage>())
        image = resource.value<QImage>();
    if (image.isNull() && resource.canConvert<QPixmap>())
        image = resource.value<QPixmap>().toImage();
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return;
    // picw and pich give the PNG's own pixel size, and the goal values give the displayed size in
    // twips, taken from the format when it sets one. The hex data is broken into lines of 128
    // characters.
    const double width = format.width() > 0 ? format.width() : image.width();
    const double height = format.height() > 0 ? format.height() : image.height();
    flushwords(false);
    m_body += QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4\n")
                  .arg(image.width())
                  .arg(image.height())
                  .arg(twips(width))
                  .arg(twips(height));
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        m_body += QLatin1String(hex.mid(i, 128));
        m_body += u'\n';
    }
    m_body += u'}';
}

// Indexes follow the order in which families are first seen, and a family seen again keeps its
// index.
int Writer::fontindex(const QString &family)
{
    const auto found = m_fontindex.constFind(family);
    if (found != m_fontindex.constEnd())
        return *found;
    m_fonts.append(family);
    m_fontindex.insert(family, int(m_fonts.size()) - 1);
    return int(m_fonts.size()) - 1;
}

int Writer::colorindex(const QColor &color)
{
    // Alpha is dropped, so colours that differ only in transparency share an entry. Indexes start
    // at 1 because 0 is the automatic entry, so the first colour seen is \cf1.
    const QRgb rgb = color.toRgb().rgb() & RGB_MASK;
    const auto found = m_colorindex.constFind(rgb);
    if (found != m_colorindex.constEnd())
        return *found;
    m_colors.append(QColor::fromRgb(rgb));
    m_colorindex.insert(rgb, int(m_colors.size()));
    return int(m_colors.size());
}

} // namespace

QString writertf(const QTextDocument &document)
{
    // The range covers the final paragraph mark, so the output ends with \par.
    return writertf(document, 0, document.characterCount());
}

QString writertf(const QTextDocument &document, int start, int end)
{
    return Writer(document).write(start, end);
}

// Escapes plain text as body text without a header. CR, LF and CRLF each become one \par, so
// "a\r\nb" gives "a\par b". Running i up to text.size() writes the last line, which has no break
// after it.
QString rtftext(QStringView text)
{
    QString out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            continue;
        out += escapedtext(text.sliced(start, i - start));
        if (i < text.size()) {
            out += QStringLiteral("\\par ");
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        }
        start = i + 1;
    }
    return out;
}

QString writertf(const QTextCursor &selection)
{
    // A null cursor yields the source of an empty document.
    if (selection.isNull())
        return writertf(QTextDocument());
    return writertf(*selection.document(), selection.selectionStart(), selection.selectionEnd());
}

} // namespace keldo
