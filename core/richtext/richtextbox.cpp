/*
 * A rich-text editor that reads and writes RTF through the rtf reader and writer, and offers
 * plain-text, selection and formatting properties with CR LF line ends. Loading a file, setting
 * RTF, or any other whole-document read fills a fresh document built by emptylike. showdocument
 * then swaps it in and frees the old one later. Selection getters report a format or alignment
 * only when the whole selection agrees, and nullopt when it is mixed. Pasted data goes in through
 * the RTF reader when it can and as plain text otherwise; copied data comes out as both.
 */
#include "core/richtext/richtextbox.h"

#include "core/richtext/rtfreader.h"
#include "core/richtext/rtfwriter.h"
#include "core/storage/failure.h"
#include "core/storage/outsidefile.h"
#include "core/storage/wholefile.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>

#include <algorithm>
#include <memory>

namespace keldo {

namespace {

// Larger files are not letters or manuals; refusing them keeps a wrong choice from eating memory.
constexpr qint64 maxfilesize = 64 << 20;

// The two MIME types RTF is offered under. Either is accepted on paste, but only the first is
// written on copy.
const QString rtfmime = QStringLiteral("text/rtf");
const QString rtfmimealt = QStringLiteral("application/rtf");

// Paragraph and line marks as CR LF.
QString withcrlf(QString text)
{
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

QString withlf(QString text)
{
    // CR LF pairs are replaced first, so each becomes one line feed and not two; "a\r\nb\r"
    // becomes "a\nb\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// An empty document set up as the shown one, to read into. The shown document would lay a long letter
// out whole at the end of the read (minutes past a few hundred thousand paragraphs); this one has no
// layout until it is shown, and then the editor lays out what is on screen and the rest bit by bit.
std::unique_ptr<QTextDocument> emptylike(const QTextDocument &shown)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(shown.defaultFont());
    document->setDefaultTextOption(shown.defaultTextOption());
    document->setDefaultStyleSheet(shown.defaultStyleSheet());
    document->setDefaultCursorMoveStyle(shown.defaultCursorMoveStyle());
    document->setDocumentMargin(shown.documentMargin());
    document->setIndentWidth(shown.indentWidth());
    document->setMaximumBlockCount(shown.maximumBlockCount());
    document->setUndoRedoEnabled(shown.isUndoRedoEnabled());
    return document;
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    // Arial 12 point for both the widget and its document, so emptylike copies it into every
    // document read later.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(12);
    setFont(font);
    document()->setDefaultFont(font);
    // The editor would free the document it made itself at once when it is replaced; each document
    // shown is the box's own instead, so that each is freed the same way (showdocument).
    std::unique_ptr<QTextDocument> own = emptylike(*document());
    // Parented to the box, so it is freed with the box if it is never replaced.
    own->setParent(this);
    setDocument(own.release());
    // 720 twips is half an inch; at 15 twips a pixel that is 48 pixels.
    setTabStopDistance(720 / 15.0); // half an inch, as rich text has it
    setAcceptRichText(true);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::selchange);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::selchange);
}

bool RichTextBox::loadfile(const QString &path, QString *error, RtfReading *reading)
{
    // The file is read with maxfilesize as its limit. A failed read returns false and leaves the
    // shown document untouched.
    const std::optional<QByteArray> bytes = readoutsidefile(path, maxfilesize, error);
    if (!bytes)
        return false;
    const QString source = rtffrombytes(*bytes);
    if (!isrtf(source))
        return fail(error, QStringLiteral("The file is not a rich-text (RTF) file."));
    // Read, it would show without the deep part, and a save would then write that over the file.
    if (rtfnestsdeeperthankept(source)) {
        if (reading)
            reading->toodeep = true;
        return fail(error, QStringLiteral("The file's groups nest too deeply to be read."));
    }
    // Read into a fresh document that is shown only once read, so every refusal above leaves the
    // box as it was.
    std::unique_ptr<QTextDocument> read = emptylike(*document());
    readrtf(source, *read, reading);
    showdocument(std::move(read));
    return true;
}

bool RichTextBox::savefile(const QString &path, QString *error) const
{
    // The writer's output is ASCII.
    return writewholefile(path, textrtf().toLatin1(), error);
}

QString RichTextBox::textrtf() const
{
    return writertf(*document());
}

void RichTextBox::settextrtf(const QString &source)
{
    std::unique_ptr<QTextDocument> read = emptylike(*document());
    // Text the reader refuses is shown as plain text instead, in a fresh document.
    if (!readrtf(source, *read)) {
        QTextCursor cursor(read.get());
        insertplain(cursor, source);
    }
    showdocument(std::move(read));
}

void RichTextBox::showdocument(std::unique_ptr<QTextDocument> read)
{
    QTextDocument *shown = document();
    read->setParent(this);
    // setDocument does not free the document it replaces, even though it is this box's child; that
    // document is freed below.
    setDocument(read.release());
    // Not at once: it may be a signal of that document that brought us here.
    shown->deleteLater();
    // Starts at the top of the new text.
    moveCursor(QTextCursor::Start);
}

QString RichTextBox::text() const
{
    // toRawText keeps Qt's paragraph and line separators, which withcrlf turns into CR LF.
    return withcrlf(document()->toRawText());
}

void RichTextBox::settext(const QString &text)
{
    document()->clear();
    QTextCursor cursor(document());
    // Block and character formats are reset before inserting, so the new text takes none of the
    // cleared text's formatting.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.insertText(withlf(text), QTextCharFormat());
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
}

int RichTextBox::selstart() const
{
    return textCursor().selectionStart();
}

void RichTextBox::setselstart(int position)
{
    QTextCursor cursor = textCursor();
    // characterCount includes the closing paragraph mark, so for "abc" it is 4 and the last
    // position is 3. Out-of-range positions are clamped, not rejected.
    cursor.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    setTextCursor(cursor);
}

int RichTextBox::sellength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichTextBox::setsellength(int length)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    // The selection keeps its start and is extended again from there. A negative length collapses
    // it, and start 1 with length 10 on "abc" ends at 3.
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + std::max(length, 0), 0, document()->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QString RichTextBox::seltext() const
{
    // selectedText gives paragraph breaks as U+2029, which are turned into CR LF.
    return withcrlf(textCursor().selectedText());
}

void RichTextBox::setseltext(const QString &text)
{
    QTextCursor cursor = textCursor();
    // Replaces the selection, or inserts at the cursor when there is none.
    cursor.insertText(withlf(text));
    setTextCursor(cursor);
}

QString RichTextBox::selrtf() const
{
    return writertf(textCursor());
}

void RichTextBox::setselrtf(const QString &source)
{
    QTextCursor cursor = textCursor();
    if (!insertrtf(source, cursor))
        insertplain(cursor, source);
    setTextCursor(cursor);
}

void RichTextBox::insertplain(QTextCursor &cursor, const QString &text)
{
    cursor.insertText(withlf(text));
}

std::optional<bool> RichTextBox::selformat(const std::function<bool(const QTextCharFormat &)> &test) const
{
    const QTextCursor cursor = textCursor();
    // With no selection, the answer comes from the format the cursor stands in.
    if (!cursor.hasSelection())
        return test(cursor.charFormat());
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    std::optional<bool> found;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments lying wholly outside the selection are skipped; one that only partly
            // overlaps it still counts.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            const bool value = test(fragment.charFormat());
            // The first fragment that disagrees ends the scan: selecting bold "ab" together with
            // plain "cd" gives nullopt.
            if (found && *found != value)
                return std::nullopt;
            found = value;
        }
    }
    // A selection that touched no fragment, such as one over empty paragraphs only, falls back to
    // the cursor's format.
    return found ? found : test(cursor.charFormat());
}

std::optional<bool> RichTextBox::selbold() const
{
    const QFont base = document()->defaultFont();
    // resolve fills whatever the fragment's font leaves unset from the document default, so text
    // with no weight of its own reads as the default's weight.
    return selformat([base](const QTextCharFormat &f) { return f.font().resolve(base).bold(); });
}

std::optional<bool> RichTextBox::selitalic() const
{
    const QFont base = document()->defaultFont();
    return selformat([base](const QTextCharFormat &f) { return f.font().resolve(base).italic(); });
}

std::optional<bool> RichTextBox::selunderline() const
{
    const QFont base = document()->defaultFont();
    return selformat([base](const QTextCharFormat &f) { return f.font().resolve(base).underline(); });
}

void RichTextBox::setselformat(const QTextCharFormat &format)
{
    QTextCursor cursor = textCursor();
    // The local cursor's merge changes the selected text. mergeCurrentCharFormat also gives the
    // change to the editor's current format, which text typed next uses.
    cursor.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
}

void RichTextBox::setselbold(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    setselformat(format);
}

void RichTextBox::setselitalic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    setselformat(format);
}

void RichTextBox::setselunderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    setselformat(format);
}

std::optional<Qt::Alignment> RichTextBox::selalignment() const
{
    const QTextCursor cursor = textCursor();
    // Each block is reduced to left, centre or right. Right and trailing read as right; anything
    // else, justified included, reads as left.
    const auto of = [](const QTextBlock &block) -> Qt::Alignment {
        const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            return Qt::AlignHCenter;
        if (align & (Qt::AlignRight | Qt::AlignTrailing))
            return Qt::AlignRight;
        return Qt::AlignLeft;
    };
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    const Qt::Alignment alignment = of(first);
    // Walks from the first selected block to the last; any block that differs makes the answer
    // nullopt.
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (of(block) != alignment)
            return std::nullopt;
        if (block == last)
            break;
    }
    return alignment;
}

void RichTextBox::setselalignment(Qt::Alignment alignment)
{
    QTextCursor cursor = textCursor();
    QTextBlockFormat format;
    format.setAlignment(alignment);
    // Merged into every block the selection touches, or into the cursor's block when there is no
    // selection; other block properties stay.
    cursor.mergeBlockFormat(format);
}

void RichTextBox::setrightmargin(int twips)
{
    // Twips, 1440 to an inch. Zero wraps at the widget's width, and 8640 at 96 logical dpi wraps
    // at 576 pixels, never under 1. Negative values count as zero.
    m_rightmargin = std::max(twips, 0);
    if (m_rightmargin == 0) {
        setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(std::max(1, qRound(m_rightmargin * logicalDpiX() / 1440.0)));
    }
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasFormat(rtfmime) || source->hasFormat(rtfmimealt) || source->hasText() || source->hasHtml();
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    // Rich text comes in through our own reader; anything else (HTML included) as its plain text.
    QTextCursor cursor = textCursor();
    QString rtf;
    // RTF is looked for in the two MIME types first, then in plain text that isrtf accepts.
    if (source->hasFormat(rtfmime))
        rtf = rtffrombytes(source->data(rtfmime));
    else if (source->hasFormat(rtfmimealt))
        rtf = rtffrombytes(source->data(rtfmimealt));
    else if (source->hasText() && isrtf(source->text()))
        rtf = source->text();
    // If no RTF was found, or the reader refuses it, the data goes in as plain text.
    if (rtf.isEmpty() || !insertrtf(rtf, cursor)) {
        // HTML is taken for its text only; nothing it refers to is loaded.
        const QString text = source->hasText() || !source->hasHtml()
                                 ? source->text()
                                 : QTextDocumentFragment::fromHtml(source->html()).toPlainText();
        // Plain text is taken over HTML. With neither present, source->text() is used, and it is
        // then empty.
        insertplain(cursor, text);
    }
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    // Qt takes ownership of the returned data. Copy offers the selection as CR LF text and as RTF
    // under text/rtf.
    auto *data = new QMimeData;
    data->setText(withcrlf(textCursor().selectedText()));
    data->setData(rtfmime, selrtf().toLatin1());
    return data;
}

} // namespace keldo
