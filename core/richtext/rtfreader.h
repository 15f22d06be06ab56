#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

class QTextCursor;
class QTextDocument;

namespace keldo {

// Reading rich text (RTF) as other word processors write it. The reader takes the source as text:
// characters beyond ASCII stand for themselves, so a source held in memory may carry them unescaped;
// a file's bytes go through rtffrombytes first. It skips what it does not know and never touches
// files or the network, whatever the source says.

// True when the source begins as rich text does ("{\rtf", blanks before it allowed).
bool isrtf(QStringView source);

// A rich-text file's bytes as reader input: raw bytes beyond ASCII are Windows-1252.
QString rtffrombytes(const QByteArray &bytes);

// True when the source nests groups deeper than the reader keeps, so that a read would leave their
// content out. A caller that must not lose text refuses such a source rather than read it.
bool rtfnestsdeeperthankept(QStringView source);

// What a caller may follow of one read.
struct RtfReading {
    // Called every so many characters of a long source: characters read so far, and in all.
    std::function<void(qsizetype read, qsizetype total)> progress;
    // Set when groups nested deeper than the reader keeps: their content was left out.
    bool toodeep = false;
};

// Replaces the document's content with the source. The last paragraph mark of the source is the
// document's own end, so "Hello\par}" is one paragraph. Returns false, leaving the document as it
// was, when the source is not rich text.
bool readrtf(QStringView source, QTextDocument &document, RtfReading *reading = nullptr);

// Puts the source in place of the cursor's selection, keeping its paragraph marks (a trailing one
// splits the paragraph at the cursor). Returns false, changing nothing, when it is not rich text.
bool insertrtf(QStringView source, QTextCursor &cursor);

} // namespace keldo
