#pragma once

#include <QString>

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

} // namespace keldo
