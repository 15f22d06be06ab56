// Build tool: turns a manual written in a small markup into the rich-text file the program shows.
//
//   rtfdoc <source.txt> <output.rtf>
//
// Markup, one paragraph per block of lines (lines of a block are joined with a space):
//   # Title                 the document's title, centred
//   ## Heading              a section heading
//   ### Subheading          a smaller heading
//   - item                  a bulleted item (may go on over the following lines)
//   1. item                 a numbered item, the number as written
//   **bold** inside any text; a blank line ends a paragraph; lines starting with "%" are notes
//   for whoever edits the source and are left out.

#include "core/richtext/rtfwriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {

struct Style {
    double points;
    bool bold;
    Qt::Alignment alignment;
    double before; // space above, points
    double after;
};

QTextCharFormat charformat(double points, bool bold)
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// Points to document pixels (96 per inch).
double px(double points)
{
    return points * 96.0 / 72.0;
}

class Builder {
public:
    explicit Builder(QTextDocument &document) : m_cursor(&document) {}

    void paragraph(const QString &text, const Style &style, double indent = 0, double hanging = 0)
    {
        QTextBlockFormat block;
        block.setAlignment(style.alignment);
        block.setTopMargin(px(style.before));
        block.setBottomMargin(px(style.after));
        block.setLeftMargin(px(indent));
        block.setTextIndent(-px(hanging));
        // The text after the bullet or number lines up with the lines below it.
        if (hanging > 0)
            block.setTabPositions({QTextOption::Tab(px(hanging), QTextOption::LeftTab)});
        if (m_first) {
            m_cursor.setBlockFormat(block);
            m_cursor.setBlockCharFormat(charformat(style.points, style.bold));
            m_first = false;
        } else {
            m_cursor.insertBlock(block, charformat(style.points, style.bold));
        }
        // **bold** runs inside the text.
        const QStringList pieces = text.split(QStringLiteral("**"));
        for (qsizetype i = 0; i < pieces.size(); ++i)
            m_cursor.insertText(pieces[i], charformat(style.points, style.bold || i % 2 == 1));
    }

private:
    QTextCursor m_cursor;
    bool m_first = true;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: rtfdoc <source.txt> <output.rtf>\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "rtfdoc: cannot read %s\n", argv[1]);
        return 1;
    }
    const QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');

    const Style title{18, true, Qt::AlignHCenter, 0, 12};
    const Style heading{14, true, Qt::AlignLeft, 12, 4};
    const Style subheading{12, true, Qt::AlignLeft, 8, 2};
    const Style body{11, false, Qt::AlignLeft, 0, 6};
    const Style item{11, false, Qt::AlignLeft, 0, 3};
    const QRegularExpression numbered(QStringLiteral("^(\\d+\\.)\\s+(.*)$"));

    QTextDocument document;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11);
    document.setDefaultFont(font);
    Builder builder(document);

    QString text; // the paragraph being gathered
    enum Kind { None, Body, Bullet, Number } kind = None;
    QString number;
    const auto finish = [&] {
        if (kind == Body)
            builder.paragraph(text, body);
        else if (kind == Bullet)
            builder.paragraph(QStringLiteral("\u2022\t") + text, item, 18, 12);
        else if (kind == Number)
            builder.paragraph(number + u'\t' + text, item, 22, 16);
        kind = None;
        text.clear();
    };
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'%'))
            continue;
        if (line.isEmpty()) {
            finish();
            continue;
        }
        const QRegularExpressionMatch match = numbered.match(line);
        if (line.startsWith(QStringLiteral("### "))) {
            finish();
            builder.paragraph(line.mid(4), subheading);
        } else if (line.startsWith(QStringLiteral("## "))) {
            finish();
            builder.paragraph(line.mid(3), heading);
        } else if (line.startsWith(QStringLiteral("# "))) {
            finish();
            builder.paragraph(line.mid(2), title);
        } else if (line.startsWith(QStringLiteral("- "))) {
            finish();
            kind = Bullet;
            text = line.mid(2);
        } else if (match.hasMatch()) {
            finish();
            kind = Number;
            number = match.captured(1);
            text = match.captured(2);
        } else {
            if (kind == None)
                kind = Body;
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + line;
        }
    }
    finish();

    // A write cut short returns less without an error: only all of it counts.
    const QByteArray bytes = keldo::writertf(document).toLatin1();
    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(bytes) != bytes.size() || !output.commit()) {
        std::fprintf(stderr, "rtfdoc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
