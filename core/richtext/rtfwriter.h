#pragma once

#include <QString>
#include <QStringView>

class QTextCursor;
class QTextDocument;

namespace keldo {

// Writing a document, or part of one, as rich text (RTF). The source is ASCII: other characters are
// written as \'hh (Windows-1252) or \uN?. Each run of one format is written as one piece of text,
// so a word typed in one format (a merge tag such as "<firstname>") stands whole in the source.
// Every paragraph written whole ends with \par, the document's last one included.

// The whole document.
QString writertf(const QTextDocument &document);
// The characters from start up to end (document positions). A paragraph mark inside the range is
// written as \par; so a range that ends inside a paragraph has no \par after its last text.
QString writertf(const QTextDocument &document, int start, int end);
// The cursor's selection.
QString writertf(const QTextCursor &selection);

// Plain text as a piece of rich-text source, for putting a value into a source: backslash and
// braces escaped, each line break (CR LF, CR or LF) a paragraph mark, other characters as the
// writer writes them. Put after a control word's delimiting space, it reads back as the text.
QString rtftext(QStringView text);

} // namespace keldo
