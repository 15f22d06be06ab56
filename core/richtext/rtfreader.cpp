/*
 * Reads rich-text (RTF) source into a QTextDocument, either as a whole new document (readrtf) or
 * at a cursor in place of its selection (insertrtf); isrtf must accept the source first. A Reader
 * walks the source once, character by character. It keeps a stack of group states (destination,
 * character and paragraph properties) and sends each control word through a name table built once.
 * Text read in one character format gathers in pending and batched buffers, so it reaches the
 * document in few insertions. Font and colour tables fill lookup maps that charformat turns into
 * cached formats, and pictures gather their data until their group closes. rtfnestsdeeperthankept
 * walks the source the same way to tell whether groups nest past the kept depth.
 */
#include "core/richtext/rtfreader.h"

#include "core/storage/windows1252.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace keldo {

namespace {

// Limits against hostile input: nothing grows with a number written in the source.
constexpr std::size_t maxdepth = 200;           // nested groups kept; deeper ones are skipped whole
// Past this count only numbers already in the table may get a new name (committfont).
constexpr int maxfonts = 2000;                  // font table entries
// Also the bound to which \cf and \cb indices are clamped; the colour table stops growing at this
// count.
constexpr int maxcolors = 2000;                 // colour table entries
constexpr int maxfontname = 256;                // characters of one font name
constexpr int maxtabs = 64;                     // tab stops of one paragraph
// Decoded bytes of one picture; past this the picture is marked toolarge and its data dropped.
constexpr qsizetype maxpicturebytes = 16 << 20; // one picture's data
// Width times height as the image reader reports it before decoding; a larger picture is never
// decoded.
constexpr qint64 maxpicturepixels = 6000 * 6000;
// 22 × 1440 twips; at 15 twips per pixel that is 2112 pixels.
constexpr int maxtwips = 31680;     // 22 inches: indents, spacing, tab stops, picture sizes
// \fs is clamped to 2..3276 half-points, so 1 to 1638 points.
constexpr int maxhalfpoints = 3276; // 1638 points
// Letters past this are read but not kept, so a longer word is looked up by its first 32 letters.
constexpr int maxcontrolword = 32;  // letters of a control word that are kept

// 1440 twips per inch over 96 pixels per inch; for example \li720 becomes a 48-pixel margin.
constexpr double twipsperpixel = 15.0; // document lengths are pixels of a 96 dpi screen

// What the current group's characters feed: document text, nothing, the font entry's name, colour
// entries, or picture data.
enum class Dest { Text, Skip, FontTable, ColorTable, Picture };

// Compared whole to decide when pending text must go in under its own format, and as the key of
// cached formats; 24 half-points is 12 points.
struct CharState {
    int font = -1; // -1: the default font (\deff)
    int halfpoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int color = -1; // -1: the text's default colour
    int background = -1;
    int vertical = 0; // 1 superscript, -1 subscript
    int caps = 0;     // 1 all capitals, 2 small capitals
    bool operator==(const CharState &) const = default;
};

// A tab stop as the source gives it: twips from the left margin, not from the first line's start.
struct Tab {
    int twips = 0;
    QTextOption::TabType type = QTextOption::LeftTab;
};

// Lengths are twips as read; \pard resets all of them, the tab stops included.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0;
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    int line = 0; // \sl: >0 at least, <0 exactly, with \slmult1 a multiple of 240
    bool linemultiple = false;
    bool pagebreakbefore = false;
    QList<Tab> tabs;
    // The kind that \tqc, \tqr or \tqdec sets for the next \tx; each \tx puts it back to left.
    QTextOption::TabType nexttab = QTextOption::LeftTab;
};

// One per open \pict group; data is gathered only for PNG and JPEG.
struct PictureState {
    enum Kind { Other, Png, Jpeg };
    Kind kind = Other;
    int width = 0;  // \picw
    int height = 0; // \pich
    int goalwidth = 0;
    int goalheight = 0;
    int scalex = 100;
    int scaley = 100;
    QByteArray data;
    // The high hex digit of a byte still waiting for its low digit; -1 when none waits.
    int nibble = -1;
    // Once set, data stays empty and finishpicture shows nothing.
    bool toolarge = false;
};

struct State {
    Dest dest = Dest::Text;
    CharState ch;
    ParaState para;
    int uc = 1;
};

// What a control word does; several names can share one op, for example all the underline styles.
enum class Op {
    // destinations
    SkipDest,
    FontTable,
    ColorTable,
    Picture,
    TextDest,
    // special characters and breaks
    Par,
    Line,
    Tab,
    Page,
    Cell,
    Row,
    Char,
    Unicode,
    UnicodeSkip,
    Bin,
    // character properties
    Plain,
    Font,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Color,
    Background,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Down,
    Caps,
    SmallCaps,
    Hidden,
    // paragraph properties
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    TabStop,
    TabCenter,
    TabRight,
    TabDecimal,
    PageBreakBefore,
    // document, font table, colour table, pictures
    DefaultFont,
    DefaultTab,
    Red,
    Green,
    Blue,
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicWidth,
    PicHeight,
    PicGoalWidth,
    PicGoalHeight,
    PicScaleX,
    PicScaleY,
};

// One table entry: the op, and for Op::Char the character it stands for.
struct Word {
    Op op;
    char16_t ch = 0; // for Op::Char
};

// The table is built on the first call as a function-local static; its string_view keys point at
// string literals, which live as long as the program.
const std::unordered_map<std::string_view, Word> &words()
{
    static const std::unordered_map<std::string_view, Word> table = [] {
        std::unordered_map<std::string_view, Word> t;
        // Destinations whose content is not document text, also when written without \*.
        for (const char *name : {"author",
                                 "buptim",
                                 "comment",
                                 "creatim",
                                 "doccomm",
                                 "footer",
                                 "footerf",
                                 "footerl",
                                 "footerr",
                                 "footnote",
                                 "ftncn",
                                 "ftnsep",
                                 "ftnsepc",
                                 "header",
                                 "headerf",
                                 "headerl",
                                 "headerr",
                                 "info",
                                 "keywords",
                                 "operator",
                                 "printim",
                                 "private",
                                 "revtim",
                                 "rxe",
                                 "stylesheet",
                                 "subject",
                                 "tc",
                                 "title",
                                 "txe",
                                 "xe",
                                 "fldinst",
                                 "nonshppict",
                                 "listtable",
                                 "listoverridetable",
                                 "revtbl",
                                 "rsidtbl",
                                 "filetbl",
                                 "generator",
                                 "template",
                                 "pn",
                                 "pntxta",
                                 "pntxtb",
                                 "objdata",
                                 "themedata",
                                 "colorschememapping",
                                 "datastore",
                                 "latentstyles",
                                 "xmlnstbl",
                                 "userprops",
                                 "docvar",
                                 "shpinst",
                                 "atnid",
                                 "atnauthor",
                                 "annotation",
                                 "bkmkstart",
                                 "bkmkend",
                                 "fldtype",
                                 "pgdsctbl",
                                 "mmathPr",
                                 "wgrffmtfilter",
                                 "defchp",
                                 "defpap",
                                 "passwordhash",
                                 "objclass",
                                 "objname"})
            t.emplace(name, Word{Op::SkipDest});
        // Destinations read as text: a field's result, a shape's or an object's fallback.
        for (const char *name : {"fldrslt", "shppict", "shprslt", "result", "pntext", "listtext"})
            t.emplace(name, Word{Op::TextDest});
        t.emplace("fonttbl", Word{Op::FontTable});
        t.emplace("colortbl", Word{Op::ColorTable});
        t.emplace("pict", Word{Op::Picture});

        t.emplace("par", Word{Op::Par});
        // Sections and columns only end a paragraph; no section or column layout is kept.
        t.emplace("sect", Word{Op::Par});
        t.emplace("column", Word{Op::Par});
        t.emplace("line", Word{Op::Line});
        t.emplace("lbr", Word{Op::Line});
        t.emplace("tab", Word{Op::Tab});
        t.emplace("page", Word{Op::Page});
        // A table cell becomes a tab and a row end ends the paragraph, so a table reads as lines
        // of tab-separated text.
        t.emplace("cell", Word{Op::Cell});
        t.emplace("nestcell", Word{Op::Cell});
        t.emplace("row", Word{Op::Row});
        t.emplace("nestrow", Word{Op::Row});
        t.emplace("emdash", Word{Op::Char, 0x2014});
        t.emplace("endash", Word{Op::Char, 0x2013});
        t.emplace("emspace", Word{Op::Char, 0x2003});
        t.emplace("enspace", Word{Op::Char, 0x2002});
        t.emplace("qmspace", Word{Op::Char, 0x2005});
        t.emplace("bullet", Word{Op::Char, 0x2022});
        t.emplace("lquote", Word{Op::Char, 0x2018});
        t.emplace("rquote", Word{Op::Char, 0x2019});
        t.emplace("ldblquote", Word{Op::Char, 0x201C});
        t.emplace("rdblquote", Word{Op::Char, 0x201D});
        t.emplace("zwj", Word{Op::Char, 0x200D});
        t.emplace("zwnj", Word{Op::Char, 0x200C});
        t.emplace("u", Word{Op::Unicode});
        t.emplace("uc", Word{Op::UnicodeSkip});
        // The number is a count of raw characters that follow; skipbinary takes them before any
        // parsing.
        t.emplace("bin", Word{Op::Bin});

        t.emplace("plain", Word{Op::Plain});
        t.emplace("f", Word{Op::Font});
        t.emplace("fs", Word{Op::FontSize});
        t.emplace("b", Word{Op::Bold});
        t.emplace("i", Word{Op::Italic});
        for (const char *name :
             {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd", "ulthdash",
              "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t.emplace(name, Word{Op::Underline});
        t.emplace("ulnone", Word{Op::UnderlineNone});
        t.emplace("strike", Word{Op::Strike});
        t.emplace("striked", Word{Op::Strike});
        t.emplace("cf", Word{Op::Color});
        t.emplace("cb", Word{Op::Background});
        t.emplace("chcbpat", Word{Op::Background});
        // A highlight's number is read as a colour table index, like \cb.
        t.emplace("highlight", Word{Op::Background});
        t.emplace("super", Word{Op::Super});
        t.emplace("sub", Word{Op::Sub});
        t.emplace("nosupersub", Word{Op::NoSuperSub});
        t.emplace("up", Word{Op::Up});
        t.emplace("dn", Word{Op::Down});
        t.emplace("caps", Word{Op::Caps});
        t.emplace("scaps", Word{Op::SmallCaps});
        t.emplace("v", Word{Op::Hidden});

        t.emplace("pard", Word{Op::Pard});
        t.emplace("ql", Word{Op::AlignLeft});
        t.emplace("qc", Word{Op::AlignCenter});
        t.emplace("qr", Word{Op::AlignRight});
        t.emplace("qj", Word{Op::AlignJustify});
        t.emplace("qd", Word{Op::AlignJustify});
        t.emplace("li", Word{Op::LeftIndent});
        // The \lin and \rin forms are read the same as \li and \ri.
        t.emplace("lin", Word{Op::LeftIndent});
        t.emplace("ri", Word{Op::RightIndent});
        t.emplace("rin", Word{Op::RightIndent});
        t.emplace("fi", Word{Op::FirstIndent});
        t.emplace("sb", Word{Op::SpaceBefore});
        t.emplace("sa", Word{Op::SpaceAfter});
        t.emplace("sl", Word{Op::LineSpacing});
        t.emplace("slmult", Word{Op::LineMultiple});
        t.emplace("tx", Word{Op::TabStop});
        t.emplace("tqc", Word{Op::TabCenter});
        t.emplace("tqr", Word{Op::TabRight});
        t.emplace("tqdec", Word{Op::TabDecimal});
        t.emplace("pagebb", Word{Op::PageBreakBefore});

        t.emplace("deff", Word{Op::DefaultFont});
        t.emplace("deftab", Word{Op::DefaultTab});
        t.emplace("red", Word{Op::Red});
        t.emplace("green", Word{Op::Green});
        t.emplace("blue", Word{Op::Blue});
        t.emplace("pngblip", Word{Op::PngBlip});
        t.emplace("jpegblip", Word{Op::JpegBlip});
        // These picture kinds are recognised so that their data is never decoded.
        for (const char *name : {"emfblip", "wmetafile", "macpict", "pmmetafile", "dibitmap", "wbitmap"})
            t.emplace(name, Word{Op::OtherBlip});
        t.emplace("picw", Word{Op::PicWidth});
        t.emplace("pich", Word{Op::PicHeight});
        t.emplace("picwgoal", Word{Op::PicGoalWidth});
        t.emplace("pichgoal", Word{Op::PicGoalHeight});
        t.emplace("picscalex", Word{Op::PicScaleX});
        t.emplace("picscaley", Word{Op::PicScaleY});
        return t;
    }();
    return table;
}

// ASCII letters only; control word names hold no other letters.
bool isletter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// ASCII digits only; QChar::isDigit would also accept digits of other scripts.
bool isdigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// -1 for any other character, which ends a \' escape early and is passed over in picture data.
int hexvalue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A character the document may hold as text; control characters and the document's own markers
// (paragraph separator, object replacement, frame marks) that the source cannot mean are dropped.
bool keepable(char16_t u)
{
    // Tab and line separator are what \tab and \line put in, so they must survive sanitizing.
    if (u == '\t' || u == QChar::LineSeparator)
        return true;
    // C0 and C1 control characters, such as a raw CR that reached the text through an escape.
    if (u < 0x20 || (u >= 0x7F && u < 0xA0))
        return false;
    return u != QChar::ParagraphSeparator && u != QChar::ObjectReplacementCharacter && u != 0xFDD0 && u != 0xFDD1
           && u != 0xFFFE && u != 0xFFFF;
}

QString sanitized(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out.append(c);
                out.append(text[++i]);
            } else {
                out.append(QChar::ReplacementCharacter);
            }
        } else if (c.isLowSurrogate()) {
            out.append(QChar::ReplacementCharacter);
        } else if (keepable(c.unicode())) {
            out.append(c);
        }
    }
    return out;
}

// A control word after its backslash: up to maxcontrolword letters kept, an optional number (kept
// within two thousand million) and the blank that may end it. The reader and the depth check walk
// the source alike through this.
struct ControlWord {
    // Not null-terminated; name() uses length.
    char letters[maxcontrolword] = {};
    int length = 0;
    bool hasparam = false;
    int param = 0;
    std::string_view name() const { return std::string_view(letters, length); }
};

// pos stands on the first letter; it is left after the word.
ControlWord lexcontrolword(QStringView source, qsizetype &pos)
{
    const qsizetype n = source.size();
    ControlWord word;
    // Every letter is consumed, also those past maxcontrolword, so the word ends where its letters
    // end.
    while (pos < n && isletter(source[pos])) {
        if (word.length < maxcontrolword)
            word.letters[word.length++] = static_cast<char>(source[pos].unicode());
        ++pos;
    }
    bool negative = false;
    qint64 value = 0;
    // A minus counts only before a digit: in "\b-" no number is read and the minus is left for the
    // text.
    if (pos + 1 < n && source[pos] == u'-' && isdigit(source[pos + 1])) {
        negative = true;
        ++pos;
    }
    while (pos < n && isdigit(source[pos])) {
        word.hasparam = true;
        // The clamp keeps a long run of digits from overflowing; "\fs99999999999" gives
        // 2000000000, which dispatch clamps further.
        value = std::min<qint64>(value * 10 + (source[pos].unicode() - '0'), 2000000000);
        ++pos;
    }
    // A single space ends the word and belongs to it; a second space is text.
    if (pos < n && source[pos] == u' ')
        ++pos;
    // "\li-720 " gives param -720 with hasparam set, and pos ends past the space.
    word.param = static_cast<int>(negative ? -value : value);
    return word;
}

// How many characters of binary data a \bin word takes, from pos on.
qsizetype binarylength(QStringView source, qsizetype pos, qint64 count)
{
    // A missing or negative count gives 0; a count past the end gives the rest, so \bin100 with 40
    // characters left takes 40.
    return std::clamp<qint64>(count, 0, source.size() - pos);
}

// One pass over the source, written through the caller's cursor. With wholedocument the reader may
// change the document's default tab width and formats the last paragraph even if the source never
// ended it.
class Reader {
public:
    // The starting formats are the cursor's paragraph's, so a first applyblockformat or
    // setblockcharformat that matches them changes nothing.
    Reader(QStringView source, QTextCursor &cursor, bool wholedocument, RtfReading *reading)
        : m_source(source), m_cursor(cursor), m_whole(wholedocument), m_reading(reading),
          m_blockformat(cursor.blockFormat()), m_blockcharformat(cursor.blockCharFormat())
    {
    }

    void run();

private:
    void opengroup();
    bool closegroup();
    void controlword();
    void controlsymbol();
    void dispatch(std::string_view name, bool hasparam, int param);
    void character(QChar c, bool literal);
    void text(QChar c);
    bool haspendingtext() const;
    void flush();
    void flushbatched();
    bool batchblock();
    void startblockifpending();
    void endparagraph();
    void pagebreak();
    void applyblockformat(const ParaState &para);
    void committfont();
    void commitcolor();
    void formatsmeananew();
    void finishpicture(const PictureState &picture);
    void skipbinary(qint64 count);
    QTextCharFormat charformat(const CharState &ch) const;
    void setblockcharformat(const QTextCharFormat &format);
    QTextBlockFormat blockformat(const ParaState &para) const;

    QStringView m_source;
    qsizetype m_pos = 0;
    QTextCursor &m_cursor;
    bool m_whole;
    RtfReading *m_reading;

    std::vector<State> m_stack; // enclosing groups' states
    State m_state;
    int m_depth = 0;    // open groups, the outermost included
    int m_overflow = 0; // groups opened past maxdepth, skipped whole
    // Set by \* and taken by the next control word; a character, brace or other control word
    // clears it.
    bool m_star = false;
    int m_skip = 0; // fallback characters still to skip after \u

    // Font number to family name, as the font table defines it.
    QHash<int, QString> m_fonts;
    int m_deffont = 0;
    // Number of the font entry being read, -1 before its \f; m_fontname holds its name so far.
    int m_fontnumber = -1;
    QString m_fontname;
    // Indexed as \cf and \cb count; an invalid QColor marks an entry without components (the
    // default colour).
    QList<QColor> m_colors;
    // Components of the colour entry being read; -1 when not given.
    int m_red = -1, m_green = -1, m_blue = -1;

    std::vector<PictureState> m_pictures; // one per open \pict group

    // Text not yet in the document, all in one character format: earlier paragraphs of it, each
    // ending in a paragraph separator, then the current paragraph's text as read. Each insertion
    // costs more as the document grows, so text running on in one format across paragraph ends
    // goes in as one piece.
    QString m_batched; // sanitized
    QString m_pending; // raw
    // The character state in which all of m_batched and m_pending were read.
    CharState m_pendingch;
    bool m_breakpending = false;    // a \par whose new paragraph is not made yet
    bool m_blockhascontent = false; // the current paragraph got text or a picture from the source
    bool m_madeblock = false;       // a paragraph was started by the source (insertion)
    ParaState m_contentpara;        // paragraph properties when the paragraph's last text came
    bool m_pagebreaknext = false;   // the current paragraph follows a \page
    // The current paragraph's formats as last set: the same format is not set again. Paragraphs of a
    // long letter mostly repeat the one before.
    QTextBlockFormat m_blockformat;
    QTextCharFormat m_blockcharformat;
    // Formats made for the last few character states (a handful recur through a whole letter). A
    // format also depends on the fonts, the colours and the default font: a change to any of them
    // drops them all (formatsmeananew).
    mutable std::vector<std::pair<CharState, QTextCharFormat>> m_formats;
    // Set when the outermost group closes or a stray closing brace arrives; anything after it is
    // not read.
    bool m_done = false;
};

// Reads until the outermost group closes or the source ends, then puts in the text still held and
// gives the last paragraph its format.
void Reader::run()
{
    const qsizetype n = m_source.size();
    // Blanks before the first brace are allowed; isrtf has checked what follows.
    while (m_pos < n && m_source[m_pos] != u'{')
        ++m_pos;
    // The caller hears of a long read every so many characters, enough for a progress box to move.
    constexpr qsizetype progressstep = 1 << 16;
    const bool following = m_reading && m_reading->progress;
    qsizetype nextprogress = progressstep;
    while (m_pos < n && !m_done) {
        // Only a comparison per character; a 200000-character source reports near 65536, 131072
        // and 196608.
        if (following && m_pos >= nextprogress) {
            m_reading->progress(m_pos, n);
            nextprogress = m_pos + progressstep;
        }
        const QChar c = m_source[m_pos++];
        switch (c.unicode()) {
        case '{':
            opengroup();
            break;
        case '}':
            if (!closegroup())
                m_done = true;
            break;
        case '\\':
            controlword();
            break;
        // Line ends in the source are layout of the source only; a paragraph ends with \par.
        case '\r':
        case '\n':
            break;
        default:
            character(c, false);
        }
    }
    // A source cut short ends as if its groups were closed.
    flush();
    // A closing \par: for a whole document no empty last paragraph is made, its format having been
    // set by endparagraph already; when inserting, the pending paragraph is made so the text after
    // the insertion point begins a new paragraph.
    if (m_breakpending) {
        if (!m_whole)
            startblockifpending();
    } else if (m_whole || m_madeblock) {
        if (m_blockhascontent)
            applyblockformat(m_contentpara);
        else if (m_whole)
            applyblockformat(m_state.para);
    }
}

void Reader::opengroup()
{
    m_star = false;
    m_skip = 0;
    // Once past the limit every inner group is only counted, so the matching closing braces are
    // counted off before real groups close again.
    if (m_overflow > 0 || m_stack.size() >= maxdepth) {
        ++m_overflow;
        if (m_reading)
            m_reading->toodeep = true;
        return;
    }
    m_stack.push_back(m_state);
    ++m_depth;
    if (m_state.dest == Dest::Picture)
        m_state.dest = Dest::Skip; // groups inside a picture hold no picture data
}

// False when the outermost group closes or a closing brace arrives with no group open; run stops
// on either.
bool Reader::closegroup()
{
    m_star = false;
    m_skip = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return true;
    }
    if (m_stack.empty())
        return false;
    const Dest closing = m_state.dest;
    // A last font entry without its ';' still counts.
    if (closing == Dest::FontTable)
        committfont();
    m_state = m_stack.back();
    m_stack.pop_back();
    --m_depth;
    // Only closing the \pict group itself finishes the picture: groups opened inside it were
    // turned to Skip, and a \pict read in a picture destination adds no picture.
    if (closing == Dest::Picture && m_state.dest != Dest::Picture && !m_pictures.empty()) {
        const PictureState picture = std::move(m_pictures.back());
        m_pictures.pop_back();
        finishpicture(picture);
    }
    // m_depth reaches 0 when the outermost group closes.
    return m_depth > 0;
}

// A backslash at the very end of the source is dropped.
void Reader::controlword()
{
    if (m_pos >= m_source.size())
        return;
    if (!isletter(m_source[m_pos])) {
        controlsymbol();
        return;
    }
    const ControlWord word = lexcontrolword(m_source, m_pos);
    dispatch(word.name(), word.hasparam, word.param);
}

void Reader::controlsymbol()
{
    const QChar c = m_source[m_pos++];
    switch (c.unicode()) {
    case '\'': {
        int byte = 0;
        int digits = 0;
        while (digits < 2 && m_pos < m_source.size() && hexvalue(m_source[m_pos]) >= 0) {
            byte = byte * 16 + hexvalue(m_source[m_pos++]);
            ++digits;
        }
        if (digits > 0)
            character(fromwindows1252(static_cast<unsigned char>(byte)), true);
        return;
    }
    case '*':
        m_star = true;
        return;
    // Literal, so these are text and never picture data.
    case '\\':
    case '{':
    case '}':
        character(c, true);
        return;
    // A backslash followed by a line end stands for \par.
    case '\r':
    case '\n':
        dispatch("par", false, 0);
        return;
    case '\t':
        dispatch("tab", false, 0);
        return;
    case '~':
        character(QChar(0x00A0), true);
        return;
    case '_':
        character(QChar(0x2011), true);
        return;
    default: // \- optional hyphen, \: index entry, \| formula: nothing to show
        if (m_skip > 0)
            --m_skip;
        return;
    }
}

void Reader::dispatch(std::string_view name, bool hasparam, int param)
{
    // \* applies only to the control word straight after it; it is taken here even when the word
    // is then ignored.
    const bool star = m_star;
    m_star = false;
    if (m_overflow > 0)
        return;
    const auto &table = words();
    const auto found = table.find(name);
    if (found == table.end()) {
        if (star)
            m_state.dest = Dest::Skip; // an ignorable destination we do not know
        return;
    }
    const Word word = found->second;
    // \bin is handled in every destination, so its characters are never read as braces or control
    // words.
    if (word.op == Op::Bin) {
        // Binary data follows directly; it is part of a picture or of something skipped.
        if (m_skip > 0)
            --m_skip;
        skipbinary(hasparam ? param : 0);
        return;
    }
    if (m_skip > 0) {
        --m_skip; // a control word stands for one fallback character after \u
        return;
    }
    // Properties set in a skipped group do not matter: the group's state is thrown away when it
    // closes.
    if (m_state.dest == Dest::Skip)
        return;

    CharState &ch = m_state.ch;
    ParaState &para = m_state.para;
    // "\b" and "\b1" turn a property on, "\b0" turns it off.
    const bool on = !hasparam || param != 0;
    const auto twips = [&] { return std::clamp(param, -maxtwips, maxtwips); };

    // Font and colour tables, and pictures, take only their own words.
    if (m_state.dest == Dest::FontTable) {
        if (word.op == Op::Font) {
            committfont();
            m_fontnumber = param;
        } else if (word.op == Op::Unicode && hasparam) {
            const int code = param < 0 ? param + 65536 : param;
            if (code > 0 && code <= 0xFFFF && m_fontname.size() < maxfontname)
                m_fontname.append(QChar(static_cast<char16_t>(code)));
            m_skip = m_state.uc;
        } else if (word.op == Op::UnicodeSkip) {
            m_state.uc = std::clamp(param, 0, 255);
        } else if (word.op == Op::SkipDest || word.op == Op::Picture) {
            m_state.dest = Dest::Skip;
        }
        return;
    }
    if (m_state.dest == Dest::ColorTable) {
        // A missing number gives 0, so "\red255\green\blue;" makes pure red.
        const int component = std::clamp(param, 0, 255);
        if (word.op == Op::Red)
            m_red = component;
        else if (word.op == Op::Green)
            m_green = component;
        else if (word.op == Op::Blue)
            m_blue = component;
        else if (word.op == Op::SkipDest)
            m_state.dest = Dest::Skip;
        return;
    }
    if (m_state.dest == Dest::Picture) {
        if (m_pictures.empty())
            return;
        PictureState &picture = m_pictures.back();
        switch (word.op) {
        case Op::PngBlip:
            picture.kind = PictureState::Png;
            break;
        case Op::JpegBlip:
            picture.kind = PictureState::Jpeg;
            break;
        case Op::OtherBlip:
            picture.kind = PictureState::Other;
            break;
        case Op::PicWidth:
            picture.width = std::clamp(param, 0, maxtwips);
            break;
        case Op::PicHeight:
            picture.height = std::clamp(param, 0, maxtwips);
            break;
        case Op::PicGoalWidth:
            picture.goalwidth = std::clamp(param, 0, maxtwips);
            break;
        case Op::PicGoalHeight:
            picture.goalheight = std::clamp(param, 0, maxtwips);
            break;
        case Op::PicScaleX:
            // Percent, kept within 1..1000.
            picture.scalex = std::clamp(param, 1, 1000);
            break;
        case Op::PicScaleY:
            picture.scaley = std::clamp(param, 1, 1000);
            break;
        case Op::SkipDest:
            m_state.dest = Dest::Skip;
            break;
        default:
            break;
        }
        return;
    }

    switch (word.op) {
    case Op::SkipDest:
        m_state.dest = Dest::Skip;
        break;
    case Op::TextDest:
        m_state.dest = Dest::Text;
        break;
    case Op::FontTable:
        m_state.dest = Dest::FontTable;
        // Entries already in m_fonts stay; the table only starts a fresh entry.
        m_fontnumber = -1;
        m_fontname.clear();
        break;
    case Op::ColorTable:
        m_state.dest = Dest::ColorTable;
        m_red = m_green = m_blue = -1;
        break;
    case Op::Picture:
        m_state.dest = Dest::Picture;
        // Popped and shown by closegroup when this group closes.
        m_pictures.emplace_back();
        break;
    case Op::Par:
        endparagraph();
        break;
    case Op::Line:
        text(QChar::LineSeparator);
        break;
    case Op::Tab:
    case Op::Cell:
        text(QChar(u'\t'));
        break;
    case Op::Row:
        endparagraph();
        break;
    case Op::Page:
        pagebreak();
        break;
    case Op::Char:
        text(QChar(word.ch));
        break;
    case Op::Unicode: {
        if (!hasparam)
            break;
        // As in the font table; code 0 reaches the text and is dropped by sanitized, while values
        // outside 0..0xFFFF add nothing. The fallback is skipped either way.
        const int code = param < 0 ? param + 65536 : param;
        if (code >= 0 && code <= 0xFFFF)
            text(QChar(static_cast<char16_t>(code)));
        m_skip = m_state.uc;
        break;
    }
    case Op::UnicodeSkip:
        m_state.uc = std::clamp(param, 0, 255);
        break;
    case Op::Plain:
        // Resets every character property, the font back to \deff included.
        ch = CharState();
        break;
    case Op::Font:
        ch.font = param;
        break;
    case Op::FontSize:
        // No number, or one not above 0, returns to 24 (12 points); \fs1 becomes 2, so 1 point.
        ch.halfpoints = hasparam && param > 0 ? std::clamp(param, 2, maxhalfpoints) : 24;
        break;
    case Op::Bold:
        ch.bold = on;
        break;
    case Op::Italic:
        ch.italic = on;
        break;
    case Op::Underline:
        ch.underline = on;
        break;
    case Op::UnderlineNone:
        ch.underline = false;
        break;
    case Op::Strike:
        ch.strike = on;
        break;
    case Op::Color:
        // \cf0 uses the first entry; when that entry had no components the text keeps the default
        // colour.
        ch.color = std::clamp(param, -1, maxcolors);
        break;
    case Op::Background:
        ch.background = std::clamp(param, -1, maxcolors);
        break;
    case Op::Super:
        ch.vertical = 1;
        break;
    case Op::Sub:
        ch.vertical = -1;
        break;
    case Op::NoSuperSub:
        ch.vertical = 0;
        break;
    case Op::Up:
        ch.vertical = on ? 1 : 0;
        break;
    case Op::Down:
        ch.vertical = on ? -1 : 0;
        break;
    case Op::Caps:
        ch.caps = on ? 1 : 0;
        break;
    case Op::SmallCaps:
        ch.caps = on ? 2 : 0;
        break;
    case Op::Hidden:
        ch.hidden = on;
        break;
    case Op::Pard:
        para = ParaState();
        break;
    case Op::AlignLeft:
        para.align = Qt::AlignLeft;
        break;
    case Op::AlignCenter:
        para.align = Qt::AlignHCenter;
        break;
    case Op::AlignRight:
        para.align = Qt::AlignRight;
        break;
    case Op::AlignJustify:
        para.align = Qt::AlignJustify;
        break;
    case Op::LeftIndent:
        para.left = twips();
        break;
    case Op::RightIndent:
        para.right = twips();
        break;
    case Op::FirstIndent:
        para.first = twips();
        break;
    case Op::SpaceBefore:
        // Negative spacing before or after is read as none.
        para.before = std::max(0, twips());
        break;
    case Op::SpaceAfter:
        para.after = std::max(0, twips());
        break;
    case Op::LineSpacing:
        para.line = twips();
        break;
    case Op::LineMultiple:
        para.linemultiple = on;
        break;
    case Op::TabStop:
        // Stops past maxtabs are dropped, but their kind still resets.
        if (para.tabs.size() < maxtabs)
            para.tabs.append(Tab{std::clamp(param, 0, maxtwips), para.nexttab});
        para.nexttab = QTextOption::LeftTab;
        break;
    case Op::TabCenter:
        para.nexttab = QTextOption::CenterTab;
        break;
    case Op::TabRight:
        para.nexttab = QTextOption::RightTab;
        break;
    case Op::TabDecimal:
        para.nexttab = QTextOption::DelimiterTab;
        break;
    case Op::PageBreakBefore:
        para.pagebreakbefore = on;
        break;
    case Op::DefaultFont:
        // Cached formats hold the default font's family, so they are made again.
        if (param != m_deffont) {
            formatsmeananew();
            m_deffont = param;
        }
        break;
    case Op::DefaultTab:
        // Only for a whole document: inserting must not change the target's default tab width.
        // \deftab720 gives 48 pixels; the clamp keeps it within 1 to 2112 pixels.
        if (m_whole && hasparam && param > 0) {
            QTextOption option = m_cursor.document()->defaultTextOption();
            option.setTabStopDistance(std::clamp(param, 15, maxtwips) / twipsperpixel);
            m_cursor.document()->setDefaultTextOption(option);
        }
        break;
    default:
        break;
    }
}

void Reader::character(QChar c, bool literal)
{
    // A character between \* and a control word cancels the \*.
    m_star = false;
    if (m_overflow > 0)
        return;
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    switch (m_state.dest) {
    case Dest::Text:
        text(c);
        break;
    case Dest::FontTable:
        // Only a plain ';' ends an entry; a ';' from an escape is part of the name.
        if (c == u';' && !literal)
            committfont();
        else if (m_fontname.size() < maxfontname)
            m_fontname.append(c);
        break;
    case Dest::ColorTable:
        // Each plain ';' adds an entry, even with no components; other characters are passed over.
        if (c == u';' && !literal)
            commitcolor();
        break;
    case Dest::Picture: {
        // Picture data is hex digits; escaped characters and any non-hex character are passed
        // over.
        if (literal || m_pictures.empty())
            break;
        PictureState &picture = m_pictures.back();
        const int v = hexvalue(c);
        if (v < 0 || picture.kind == PictureState::Other || picture.toolarge)
            break;
        // High digit first: "8f" gives 8 × 16 + 15 = 143.
        if (picture.nibble < 0) {
            picture.nibble = v;
        } else {
            // Checked before appending: once the data reaches maxpicturebytes, the next byte marks
            // the picture toolarge.
            if (picture.data.size() >= maxpicturebytes) {
                picture.toolarge = true;
                picture.data.clear();
                break;
            }
            picture.data.append(static_cast<char>(picture.nibble * 16 + v));
            picture.nibble = -1;
        }
        break;
    }
    case Dest::Skip:
        break;
    }
}

void Reader::skipbinary(qint64 count)
{
    count = binarylength(m_source, m_pos, count);
    // Binary data counts only toward the picture being read; in any other place it is just passed
    // over.
    if (m_overflow == 0 && m_state.dest == Dest::Picture && !m_pictures.empty()) {
        PictureState &picture = m_pictures.back();
        if (picture.kind != PictureState::Other && !picture.toolarge) {
            if (picture.data.size() + count > maxpicturebytes) {
                picture.toolarge = true;
                picture.data.clear();
            } else {
                for (qint64 i = 0; i < count; ++i) {
                    // The source is text decoded from bytes, so each character is mapped back
                    // through towindows1252; when that gives a negative value, the low 8 bits of
                    // the character are used.
                    const int byte = towindows1252(m_source[m_pos + i]);
                    picture.data.append(static_cast<char>(byte < 0 ? m_source[m_pos + i].unicode() & 0xFF : byte));
                }
            }
        }
    }
    // Passed over in every case, so binary data is never parsed.
    m_pos += count;
}

void Reader::text(QChar c)
{
    // Hidden text (\v) and text in non-text destinations never reach the document.
    if (m_state.dest != Dest::Text || m_state.ch.hidden)
        return;
    // Text read in the old state goes in before text in a new state is held.
    if (haspendingtext() && !(m_pendingch == m_state.ch))
        flush();
    // The paragraph after a \par is made only once its first text arrives, so a closing \par
    // leaves no empty paragraph.
    if (m_breakpending)
        startblockifpending();
    m_pendingch = m_state.ch;
    m_pending.append(c);
    m_blockhascontent = true;
    // Remembered so run can give the last paragraph the properties its last text came with.
    m_contentpara = m_state.para;
}

bool Reader::haspendingtext() const
{
    return !m_pending.isEmpty() || !m_batched.isEmpty();
}

void Reader::flush()
{
    if (!m_pending.isEmpty()) {
        m_batched += sanitized(m_pending);
        m_pending.clear();
    }
    flushbatched();
}

// Earlier paragraphs' text goes in before the fonts or colours change under it.
void Reader::flushbatched()
{
    if (m_batched.isEmpty())
        return;
    m_cursor.insertText(m_batched, charformat(m_pendingch));
    m_batched.clear();
}

// Ends the current paragraph's text with a paragraph separator kept with the pending text. The
// document then makes the new paragraph as insertBlock() would: the current paragraph's format
// (unchanged while text is pending) and the format of the text before it.
bool Reader::batchblock()
{
    const QString piece = sanitized(m_pending);
    if (piece.isEmpty())
        return false; // the new paragraph would take the format of older text
    m_pending.clear();
    m_batched += piece;
    m_batched += QChar::ParagraphSeparator;
    // The new paragraph's character format is that of the text before it, as the document gives
    // it, so later setblockcharformat calls compare against the truth.
    m_blockcharformat = charformat(m_pendingch);
    return true;
}

void Reader::startblockifpending()
{
    if (!m_breakpending)
        return;
    m_breakpending = false;
    m_madeblock = true;
    m_blockhascontent = false;
    // When the pending text is not empty, its separator stands for the new paragraph and nothing
    // goes into the document yet.
    if (batchblock())
        return;
    flush();
    // As insertBlock() does, without asking the document for the paragraph's format.
    QTextCharFormat charformat = m_cursor.charFormat();
    // So the format of a picture just before, if the cursor took it, is not passed on to the new
    // paragraph as an object type.
    charformat.clearProperty(QTextFormat::ObjectType);
    // m_blockformat is the last format set, so the new paragraph repeats it; applyblockformat then
    // sets nothing when the next paragraph matches.
    m_cursor.insertBlock(m_blockformat, charformat);
    m_blockcharformat = charformat;
}

// Makes any pending paragraph first, formats the current one from the current state, and leaves
// the next one pending. In "\par\par", the second \par makes the empty paragraph left by the first
// one and then formats it.
void Reader::endparagraph()
{
    startblockifpending();
    applyblockformat(m_state.para);
    setblockcharformat(charformat(m_state.ch));
    m_breakpending = true;
}

void Reader::pagebreak()
{
    // A page break ends a paragraph that has text; the next paragraph starts the new page.
    if (m_blockhascontent && !m_breakpending)
        endparagraph();
    // Making the pending paragraph now means the page-break flag falls on the paragraph after the
    // \page.
    startblockifpending();
    m_pagebreaknext = true;
}

void Reader::applyblockformat(const ParaState &para)
{
    QTextBlockFormat format = blockformat(para);
    if (m_pagebreaknext)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // The page break goes on one paragraph only.
    m_pagebreaknext = false;
    if (format == m_blockformat)
        return;
    // Batched text may hold paragraph separators, so it must go in first; otherwise the format
    // would land on a paragraph that comes earlier.
    flush();
    m_cursor.setBlockFormat(format);
    m_blockformat = format;
}

void Reader::setblockcharformat(const QTextCharFormat &format)
{
    if (format == m_blockcharformat)
        return;
    flush();
    m_cursor.setBlockCharFormat(format);
    m_blockcharformat = format;
}

void Reader::committfont()
{
    QString name = sanitized(m_fontname);
    // Tabs and line separators from \tab or \line are no part of a name.
    name.remove(u'\t').remove(QChar::LineSeparator);
    name = name.trimmed();
    m_fontname.clear();
    // An entry with no \f number or an empty name is dropped.
    if (name.isEmpty() || m_fontnumber < 0)
        return;
    // Flushed before the table changes, so text already read is formatted with the font as it was.
    formatsmeananew();
    // When the table is full, only existing numbers can be renamed.
    if (m_fonts.size() < maxfonts || m_fonts.contains(m_fontnumber))
        m_fonts.insert(m_fontnumber, name);
}

void Reader::commitcolor()
{
    formatsmeananew();
    if (m_colors.size() < maxcolors) {
        // Components left out become 0, so "\red255;" is red; an entry with none at all is the
        // default colour.
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.append(QColor()); // "auto": the text's default colour
        else
            m_colors.append(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
    }
    m_red = m_green = m_blue = -1;
}

// The default font, a font or a colour changes what the same character state shows as: text read so
// far goes in as it was read, and the formats made for earlier states are made again.
void Reader::formatsmeananew()
{
    // Text read so far goes in under the tables as they stand, before the caller changes them.
    flush();
    m_formats.clear();
}

void Reader::finishpicture(const PictureState &picture)
{
    // Pictures in hidden text or in a non-text destination are dropped, as are those with no data.
    if (picture.kind == PictureState::Other || picture.toolarge || picture.data.isEmpty() || m_state.dest != Dest::Text
        || m_state.ch.hidden)
        return;
    QByteArray data = picture.data;
    QBuffer buffer(&data);
    // The format is named from the blip word, not guessed from the data.
    QImageReader reader(&buffer, picture.kind == PictureState::Png ? "png" : "jpeg");
    const QSize size = reader.size();
    // The header gives the size before any decoding; an invalid size or more than maxpicturepixels
    // means nothing is decoded.
    if (!size.isValid() || qint64(size.width()) * size.height() > maxpicturepixels)
        return;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return;

    // Held text goes in first so the picture follows it, and a pending paragraph is made so a
    // picture after \par starts the new one.
    flush();
    startblockifpending();
    QTextDocument *document = m_cursor.document();
    // Each picture gets a name of its own in the document; nothing is ever fetched by it.
    const int number = document->property("keldo_rtfpictures").toInt() + 1;
    document->setProperty("keldo_rtfpictures", number);
    const QUrl name(QStringLiteral("rtfpicture:%1").arg(number));
    document->addResource(QTextDocument::ImageResource, name, image);

    // Twips from the goal size, or from the image's pixels at 15 twips each, scaled by the percent
    // and clamped, then back to pixels. A 200-pixel image with no goal at 50% gives 3000 × 0.5 =
    // 1500 twips, so 100 pixels; a goal of 1440 at 100% gives 96 pixels.
    const auto extent = [](int goal, int pixels, int scale) {
        const double twips = goal > 0 ? goal : pixels * twipsperpixel;
        return std::clamp(twips * scale / 100.0, 1.0, double(maxtwips)) / twipsperpixel;
    };
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(extent(picture.goalwidth, image.width(), picture.scalex));
    format.setHeight(extent(picture.goalheight, image.height(), picture.scaley));
    m_cursor.insertImage(format);
    m_blockhascontent = true;
    m_contentpara = m_state.para;
}

QTextCharFormat Reader::charformat(const CharState &ch) const
{
    // At most this many formats are cached; the oldest goes first.
    constexpr std::size_t kept = 16;
    for (const auto &[state, made] : m_formats) {
        if (state == ch)
            return made;
    }
    QTextCharFormat format;
    // Font -1 means \deff; a number missing from the table gives no family, so the document's
    // default font shows.
    const QString family = m_fonts.value(ch.font >= 0 ? ch.font : m_deffont);
    if (!family.isEmpty())
        format.setFontFamilies(QStringList{family});
    // Half-points to points: 24 gives 12.
    format.setFontPointSize(ch.halfpoints / 2.0);
    format.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(ch.italic);
    format.setFontUnderline(ch.underline);
    format.setFontStrikeOut(ch.strike);
    // An index out of the table or an entry without components sets no colour.
    if (ch.color >= 0 && ch.color < m_colors.size() && m_colors[ch.color].isValid())
        format.setForeground(m_colors[ch.color]);
    if (ch.background >= 0 && ch.background < m_colors.size() && m_colors[ch.background].isValid())
        format.setBackground(m_colors[ch.background]);
    if (ch.vertical > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.vertical < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (ch.caps == 1)
        format.setFontCapitalization(QFont::AllUppercase);
    else if (ch.caps == 2)
        format.setFontCapitalization(QFont::SmallCaps);
    if (m_formats.size() >= kept)
        m_formats.erase(m_formats.begin());
    m_formats.emplace_back(ch, format);
    return format;
}

QTextBlockFormat Reader::blockformat(const ParaState &para) const
{
    QTextBlockFormat format;
    format.setAlignment(para.align);
    format.setLeftMargin(para.left / twipsperpixel);
    format.setRightMargin(para.right / twipsperpixel);
    format.setTextIndent(para.first / twipsperpixel);
    format.setTopMargin(para.before / twipsperpixel);
    format.setBottomMargin(para.after / twipsperpixel);
    if (para.line != 0) {
        // With \slmult1, \sl360 gives 360 × 100 / 240 = 150% line height, kept within 10..1000%.
        if (para.linemultiple && para.line > 0)
            format.setLineHeight(std::clamp(para.line * 100.0 / 240.0, 10.0, 1000.0),
                                 QTextBlockFormat::ProportionalHeight);
        else if (para.line > 0)
            format.setLineHeight(para.line / twipsperpixel, QTextBlockFormat::MinimumHeight);
        else
            format.setLineHeight(-para.line / twipsperpixel, QTextBlockFormat::FixedHeight);
    }
    if (!para.tabs.isEmpty()) {
        // Tab stops count from the margin; the layout counts them from where the first line starts.
        QList<QTextOption::Tab> tabs;
        for (const Tab &tab : para.tabs) {
            // With \li720\fi-360, \tx1440 lies 1440 - 360 = 1080 twips from the first line's
            // start, so 72 pixels; stops at or before that start are dropped.
            const int from = tab.twips - (para.left + para.first);
            if (from > 0)
                tabs.append(QTextOption::Tab(from / twipsperpixel, tab.type,
                                             tab.type == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
        }
        format.setTabPositions(tabs);
    }
    if (para.pagebreakbefore)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return format;
}

} // namespace

// Leading white space and byte-order marks are allowed; the check is case-sensitive.
bool isrtf(QStringView source)
{
    qsizetype i = 0;
    while (i < source.size() && (source[i].isSpace() || source[i] == QChar::ByteOrderMark))
        ++i;
    return source.sliced(i).startsWith(u"{\\rtf");
}

// True only when a '{' would open past maxdepth before the outermost group closes, which is when
// the reader would set toodeep.
bool rtfnestsdeeperthankept(QStringView source)
{
    // The reader's walk through groups, control words and binary data, without reading anything.
    const qsizetype n = source.size();
    qsizetype pos = 0;
    while (pos < n && source[pos] != u'{')
        ++pos;
    std::size_t open = 0;
    while (pos < n) {
        const QChar c = source[pos++];
        if (c == u'{') {
            if (open >= maxdepth)
                return true;
            ++open;
        } else if (c == u'}') {
            // The reader stops at a closing brace with no group open too, so nothing after it
            // counts.
            if (open == 0 || --open == 0)
                return false; // the reader stops where the outermost group closes
        } else if (c == u'\\' && pos < n) {
            if (!isletter(source[pos])) {
                // For example "\{" is no brace, and in "\'7b" the digits are read as plain
                // characters.
                ++pos; // a control symbol; a hex escape's digits are no braces
                continue;
            }
            const ControlWord word = lexcontrolword(source, pos);
            // \bin data is jumped over as the reader's skipbinary does, so braces inside it do not
            // count.
            if (word.name() == "bin")
                pos += binarylength(source, pos, word.hasparam ? word.param : 0);
        }
    }
    return false;
}

QString rtffrombytes(const QByteArray &bytes)
{
    // skipbinary relies on this decoding, mapping characters back through towindows1252 to recover
    // \bin bytes.
    return decodewindows1252(bytes);
}

// False, leaving the document untouched, when the source is not rich text; otherwise the document
// is replaced and left unmodified.
bool readrtf(QStringView source, QTextDocument &document, RtfReading *reading)
{
    if (!isrtf(source))
        return false;
    // The load is not recorded for undo; the caller's setting comes back afterwards.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    // Picture names count from 1 again in the cleared document.
    document.setProperty("keldo_rtfpictures", QVariant());
    QTextOption option = document.defaultTextOption();
    // 720 twips is 48 pixels.
    option.setTabStopDistance(720 / twipsperpixel); // half an inch unless the source says otherwise
    document.setDefaultTextOption(option);
    QTextCursor cursor(&document);
    // One edit for the whole read: the document settles once, not after every piece of text.
    cursor.beginEditBlock();
    Reader(source, cursor, true, reading).run();
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
    document.setModified(false);
    return true;
}

// The selection is replaced in one edit block, so one undo takes back the whole insertion; a null
// cursor or source that is not rich text changes nothing.
bool insertrtf(QStringView source, QTextCursor &cursor)
{
    if (!isrtf(source) || cursor.isNull())
        return false;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    Reader(source, cursor, false, nullptr).run();
    cursor.endEditBlock();
    return true;
}

} // namespace keldo
