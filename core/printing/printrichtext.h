#pragma once

class QTextDocument;
class QWidget;

namespace keldo {

class Printer;
class RichTextBox;

// Prints a rich-text document as one print job, page after page, inside margins given in twips
// from the paper's edges. An empty document prints one empty page. The box's content and
// selection are left as they were. Returns what the printer's enddoc() returns: false when the
// job failed (the printer has shown or kept the reason).
bool printrichtext(RichTextBox &box, double left, double top, double right, double bottom);
// Only the box's selection (the whole document when nothing is selected).
bool printrichtextselection(RichTextBox &box, double left, double top, double right, double bottom);
// True when margins given in twips from the paper's edges leave room for text on the program's
// printer's paper. Without room the functions above print one blank page and report success.
bool roomtoprint(double left, double top, double right, double bottom);
// The characters from start to end of a document, on the given printer.
bool printrichtext(const QTextDocument &document, int start, int end, double left, double top, double right,
                   double bottom, Printer &printer);

// How a print through the print dialog ended.
enum class DialogPrint { cancelled, printed, failed };
// The print dialog, started on the program's printer and offering Selection when the box has one;
// then the box's selection (the whole document when there is none) as one job on the chosen
// printer, with the same margin on every side. The program's printer stays as it was. A failed
// job is reported to the user when reportfailure is set.
DialogPrint printwithdialog(QWidget *parent, RichTextBox &box, double margin, bool reportfailure);

} // namespace keldo
