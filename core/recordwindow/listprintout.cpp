/*
 * Turns a grid's texts into a header and rows, prints them as a landscape table whose bold header
 * and rule come back after each page break, and checks whether a kind's view is readable before a
 * printout. Print List runs gridtext, then printlistafterconfirm, then printlist. printablelist
 * returns the window's own list when its view was read whole. It reads the view again while the
 * list holds other records or is still pending. Otherwise it reports the failure through
 * saynothingprinted and returns nothing.
 */
#include "core/recordwindow/listprintout.h"

#include "core/printing/printer.h"
#include "core/recordwindow/flexgrid.h"
#include "core/storage/recordstore.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"

namespace keldo {

namespace {

// Millimetres to twips the way setprintx and printline convert them.
double twips(double mm)
{
    return double(float(mm) * twipspermm);
}

constexpr double columngap = 1; // mm kept free before the next column

// Prints one header cell per entry of columnx, with missing texts printed empty, then draws the
// rule and leaves the current y on it so the next row starts below the rule.
void printheader(Printer &printer, const QStringList &header, const ListLayout &layout)
{
    printer.setfontbold(true);
    for (int c = 0; c < layout.columnx.size(); ++c) {
        printer.setcurrentx(twips(layout.columnx.at(c)));
        printer.setcurrenty(twips(layout.headery));
        printer.printstay(trimblanks(header.value(c)));
    }
    printer.line(twips(layout.rulefromx), twips(layout.ruley), twips(layout.ruletox), twips(layout.ruley));
    printer.setfontbold(false);
    printer.setcurrenty(twips(layout.ruley));
}

} // namespace

// Grid row 0 becomes the header and rows 1 to rows-1 become the body, so a grid of 0 or 1 rows
// gives a header with no rows; the reserve is clamped so it is never negative.
GridText gridtext(int rows, const std::function<QString(int, int)> &textmatrix, int columns)
{
    GridText table;
    for (int c = 1; c <= columns; ++c)
        table.header << textmatrix(0, c);
    table.rows.reserve(std::max(0, rows - 1));
    for (int r = 1; r < rows; ++r) {
        QStringList cells;
        for (int c = 1; c <= columns; ++c)
            cells << textmatrix(r, c);
        table.rows.append(cells);
    }
    return table;
}

bool printlist(Printer &printer, const GridText &table, const ListLayout &layout)
{
    printer.setfontname(layout.fontname);
    printer.setfontsize(layout.fontsize);
    printer.setorientation(PrintOrientation::Landscape);
    printheader(printer, table.header, layout);

    // Compared in twips against the printer's current y; with the default 185 mm, a row is moved
    // to a new page once the last row ended at 185 mm or lower.
    const double pagebreak = layout.pagebreaky * double(twipspermm);
    const int columns = static_cast<int>(layout.columnx.size());
    for (const QStringList &row : table.rows) {
        // Checked before every row, so the header and rule are printed again on each page that
        // begins.
        if (printer.currenty() >= pagebreak) {
            printer.newpage();
            printheader(printer, table.header, layout);
        }
        for (int c = 0; c < columns; ++c) {
            const double x = twips(layout.columnx.at(c));
            // Each cell is cut to end 1 mm before the next column starts: with columns at 20 and
            // 70 mm it gets 49 mm; the last column runs to the printer's scale width.
            const double end =
                c + 1 < columns ? twips(layout.columnx.at(c + 1)) - twips(columngap) : printer.scalewidth();
            printer.setcurrentx(x);
            printer.print(printer.fitwidth(trimblanks(row.value(c)), end - x), c + 1 == columns);
        }
    }
    // Portrait is restored whether or not the job succeeded.
    const bool ok = printer.enddoc();
    printer.setorientation(PrintOrientation::Portrait);
    return ok;
}

bool printlistafterconfirm(Printer &printer, const GridText &table, const ListLayout &layout)
{
    if (!confirmbox(QStringLiteral("Print List?")))
        return false;
    return printlist(printer, table, layout);
}

bool printgridlist(const FlexGrid &grid, const ListLayout &layout)
{
    const GridText table = gridtext(grid.rows(), [&grid](int row, int col) { return grid.textmatrix(row, col); });
    return printlistafterconfirm(printer(), table, layout);
}

std::optional<RecordList> printablelist(int kind, QWidget *parent)
{
    const RecordStore store(kind);
    ViewRead read = store.viewread();
    if (read.iswhole())
        return store.list().list();
    // Covers a list that holds a new record alone and one that has not been read yet.
    if (read.isotherrecords() || read.ispending()) {
        // The list is not the view the grid stands for: the view is read again, never the list taken.
        RecordList again;
        QString error;
        const bool whole = again.open(store.database(), store.view(), QStringLiteral("id"), &error);
        if (whole)
            return again;
        // A failed reread replaces the earlier read state, so the box describes this attempt.
        read = ViewRead::of(again, whole, error);
    }
    saynothingprinted(read.failure(store.database(), store.kind().records), parent);
    return std::nullopt;
}

bool listprintable(int kind, QWidget *parent)
{
    return printablelist(kind, parent).has_value();
}

void saynothingprinted(const QString &failure, QWidget *parent)
{
    errorbox(failure + QStringLiteral("\n\nNothing was printed."), parent);
}

} // namespace keldo
