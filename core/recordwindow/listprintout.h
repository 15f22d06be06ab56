#pragma once

// The list printout of the record windows: the grid's header and rows as a landscape table, the
// bold header and its rule repeated on every page. Columns are placed by a table of x positions in
// millimetres; the caller decides whether to ask first (printlistafterconfirm asks "Print List?").

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class QWidget;

namespace keldo {

class FlexGrid;
class Printer;
class RecordList;

struct ListLayout {
    QVector<double> columnx{20, 70, 120, 165, 195, 220}; // mm, one per printed column
    double headery = 15;                                 // mm
    double rulefromx = 20;                               // mm
    double ruletox = 240;                                // mm
    double ruley = 20;                                   // mm; the rows start here
    double pagebreaky = 185;                             // mm; a row starting here or lower goes to a new page
    QString fontname = QStringLiteral("Arial");
    double fontsize = 10;
};

// The cells of a grid as the printout reads them: row 0 the header, columns 1 to n (column 0 is
// the hidden id). Texts are taken as they stand; the printout trims them.
struct GridText {
    QStringList header;
    QVector<QStringList> rows;
};
GridText gridtext(int rows, const std::function<QString(int row, int col)> &textmatrix, int columns = 6);

// Prints the table on the printer and ends the job; the printer is left in portrait, bold off.
// False when the job failed (the printer has reported it).
bool printlist(Printer &printer, const GridText &table, const ListLayout &layout = {});
// Asks "Print List?" and prints only on OK. False when cancelled or failed.
bool printlistafterconfirm(Printer &printer, const GridText &table, const ListLayout &layout = {});
// Print List of a record window: the grid's rows after "Print List?", on the program's printer.
bool printgridlist(const FlexGrid &grid, const ListLayout &layout = {});

// The list of the view the kind's grid shows, read whole, for a printout (Print List, labels, letters,
// envelopes): the window's own list, or, while that holds other records (a new record on screen), the
// view read again. Empty when the view was not read whole: one box has then named the file and the
// reason, or how many records could be read, and said that nothing was printed.
std::optional<RecordList> printablelist(int kind, QWidget *parent = nullptr);
// Whether the kind's list may go to a printout, as printablelist says.
bool listprintable(int kind, QWidget *parent = nullptr);
// The box of a printout that stopped before it printed anything: failure, and that nothing was printed.
void saynothingprinted(const QString &failure, QWidget *parent = nullptr);

} // namespace keldo
