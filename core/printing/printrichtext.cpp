#include "core/printing/printrichtext.h"

#include "core/printing/printer.h"
#include "core/richtext/richtextbox.h"
#include "core/ui/dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace keldo {

namespace {

// A copy of the characters from start to end, with the first paragraph's own layout.
std::unique_ptr<QTextDocument> copyofrange(const QTextDocument &source, int start, int end)
{
    std::unique_ptr<QTextDocument> copy(source.clone());
    const int last = copy->characterCount() - 1;
    start = std::clamp(start, 0, last);
    end = std::clamp(end, start, last);
    if (start == 0 && end == last)
        return copy;
    const QTextBlock firstblock = source.findBlock(start);
    QTextCursor cursor(copy.get());
    cursor.setPosition(end);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(0);
    cursor.setPosition(start, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setBlockFormat(firstblock.blockFormat());
    cursor.setBlockCharFormat(firstblock.charFormat());
    return copy;
}

// Document lengths are pixels of a 96 dpi screen. Laid out on the 1440 dpi device, most of them
// are scaled to it, but a paragraph's side margins and first-line indent are taken as device
// pixels; a probe tells how they come out, and the copy's are scaled to match.
double sidemarginscale()
{
    static const double scale = [] {
        QTextDocument probe;
        probe.documentLayout()->setPaintDevice(Printer::twipsdevice());
        probe.setDocumentMargin(0);
        QTextBlockFormat format;
        format.setLeftMargin(100);
        QTextCursor(&probe).setBlockFormat(format);
        probe.setTextWidth(100000);
        probe.documentLayout()->documentSize();
        const QTextLayout *layout = probe.begin().layout();
        const double laidout = layout && layout->lineCount() > 0 ? layout->lineAt(0).x() : 100;
        const double wanted = 100 * Printer::twipsdevice()->logicalDpiX() / 96.0;
        return laidout > 0 ? wanted / laidout : 1.0;
    }();
    return scale;
}

void scalesidemargins(QTextDocument &document)
{
    const double scale = sidemarginscale();
    if (std::abs(scale - 1) < 1e-6)
        return;
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(format.leftMargin() * scale);
        format.setRightMargin(format.rightMargin() * scale);
        format.setTextIndent(format.textIndent() * scale);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

// The laid-out pages to print: those on which a line starts. A page on which none starts only
// holds the rest of something taller than a page (a picture, a huge letter); it is left out, so
// every page printed moves on through the text and the loop always ends.
std::vector<int> pagestoprint(QTextDocument &document, double pageheight)
{
    const int pages = std::max(1, document.pageCount());
    std::vector<bool> starts(pages, false);
    starts[0] = true;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = layout->blockBoundingRect(block);
        const QTextLayout *lines = block.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const double y = bounds.top() + lines->lineAt(i).y();
            const int page = static_cast<int>(std::floor((y + 1) / pageheight));
            if (page >= 0 && page < pages)
                starts[page] = true;
        }
    }
    std::vector<int> printed;
    for (int page = 0; page < pages; ++page) {
        if (starts[page])
            printed.push_back(page);
    }
    return printed;
}

} // namespace

bool printrichtext(const QTextDocument &source, int start, int end, double left, double top, double right,
                   double bottom, Printer &printer)
{
    // Laid out on a device of 1440 dots per inch, so the layout's units are twips.
    const std::unique_ptr<QTextDocument> document = copyofrange(source, start, end);
    document->documentLayout()->setPaintDevice(Printer::twipsdevice());
    document->setDocumentMargin(0);
    scalesidemargins(*document);

    // Margins are from the paper's edges; the printer draws from the printable area's corner.
    const QRectF target(left - printer.offsetx(), top - printer.offsety(), printer.width() - right - left,
                        printer.height() - bottom - top);
    if (target.width() < 1 || target.height() < 1) {
        // Nothing fits between the margins: the job still makes its one page.
        printer.paint([](QPainter &) {});
        return printer.enddoc();
    }
    document->setPageSize(target.size());
    bool first = true;
    for (const int page : pagestoprint(*document, target.height())) {
        if (!first)
            printer.newpage();
        first = false;
        printer.paint([&](QPainter &painter) {
            painter.save();
            painter.translate(target.left(), target.top() - page * target.height());
            // A line that starts right at the page's foot belongs to the next page: the layout draws
            // every line that touches its clip, so the clip ends just short of it.
            document->drawContents(&painter, QRectF(0, page * target.height(), target.width(), target.height() - 1));
            painter.restore();
        });
    }
    return printer.enddoc();
}

bool roomtoprint(double left, double top, double right, double bottom)
{
    const Printer &p = keldo::printer();
    return p.width() - right - left >= 1 && p.height() - bottom - top >= 1;
}

bool printrichtext(RichTextBox &box, double left, double top, double right, double bottom)
{
    const QTextDocument &document = *box.document();
    return printrichtext(document, 0, document.characterCount(), left, top, right, bottom, keldo::printer());
}

bool printrichtextselection(RichTextBox &box, double left, double top, double right, double bottom)
{
    const QTextCursor selection = box.textCursor();
    if (!selection.hasSelection())
        return printrichtext(box, left, top, right, bottom);
    return printrichtext(*box.document(), selection.selectionStart(), selection.selectionEnd(), left, top, right,
                         bottom, keldo::printer());
}

DialogPrint printwithdialog(QWidget *parent, RichTextBox &box, double margin, bool reportfailure)
{
    const QTextCursor selection = box.textCursor();
    QPrinter choice(QPrinter::HighResolution);
    startonprogramprinter(choice);
    if (!dialogs().printdialog(parent, &choice, selection.hasSelection(), nullptr))
        return DialogPrint::cancelled;
    std::unique_ptr<PrintBackend> backend = backendfromprinter(choice);
    if (!backend) {
        if (reportfailure)
            errorbox(QStringLiteral("Nothing was printed. The chosen printer cannot be found."), parent);
        return DialogPrint::failed;
    }
    // The chosen printer takes this one job.
    Printer chosen(std::move(backend));
    std::optional<QuietPrintFailures> quiet;
    if (!reportfailure)
        quiet.emplace();
    const QTextDocument &document = *box.document();
    const bool ok = selection.hasSelection()
                        ? printrichtext(document, selection.selectionStart(), selection.selectionEnd(), margin, margin,
                                        margin, margin, chosen)
                        : printrichtext(document, 0, document.characterCount(), margin, margin, margin, margin, chosen);
    return ok ? DialogPrint::printed : DialogPrint::failed;
}

} // namespace keldo
