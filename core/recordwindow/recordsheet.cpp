/*
 * Prints a record as blocks of lines in one printer job and ends it. The helpers compose the
 * trimmed texts those lines carry. customerlines reads the window's boxes by their field names and
 * builds the person block from them. A block with a y jumps to that position, and one without
 * continues wherever the previous printing left off. Each line sets bold and underline from its
 * heading flag before it prints.
 */
#include "core/recordwindow/recordsheet.h"

#include "core/printing/printer.h"
#include "core/recordwindow/fieldrules.h"
#include "core/storage/textrules.h"

#include <QRegularExpression>
#include <QStringList>

namespace keldo {

namespace {
double twips(double mm)
{
    return double(float(mm) * twipspermm);
}
} // namespace

bool printrecordsheet(Printer &printer, const QVector<SheetBlock> &blocks, const SheetFont &font)
{
    printer.setfontsize(font.size);
    if (!font.name.isEmpty())
        printer.setfontname(font.name);
    static const QRegularExpression linebreak(QStringLiteral("\r\n|\r|\n"));
    for (const SheetBlock &block : blocks) {
        // Without y the block starts at the printer's current position, just below the previous
        // block.
        if (block.y)
            printer.setcurrenty(twips(*block.y));
        for (const SheetLine &line : block.lines) {
            printer.setfontbold(line.heading);
            printer.setfontunderline(line.heading);
            // Every part of a multi-line box stays in the block's column.
            for (const QString &part : line.text.split(linebreak)) {
                printer.setcurrentx(twips(block.x));
                printer.print(part);
            }
        }
        // Reset after each block, so a trailing heading line never leaves the printer bold or
        // underlined when the job ends.
        printer.setfontbold(false);
        printer.setfontunderline(false);
    }
    return printer.enddoc();
}

bool printsheet(const QVector<SheetBlock> &blocks)
{
    return printrecordsheet(printer(), blocks);
}

QString labelled(const QString &label, const QString &text)
{
    return label + trimblanks(text);
}

QString joined(const QStringList &texts)
{
    QStringList trimmed;
    for (const QString &text : texts)
        trimmed << trimblanks(text);
    return trimmed.join(u' ');
}

QString cityline(const QString &city, const QString &state, const QString &zip)
{
    // The comma and blank are always added, so an empty state gives "City,  zip" with two blanks.
    return trimblanks(city) + QStringLiteral(", ") + trimblanks(state) + u' ' + trimblanks(zip);
}

QVector<SheetLine> customerlines(const QWidget *window, const QString &heading)
{
    // Each box's text is trimmed; a labelled line keeps its label even when the box is empty.
    auto box = [window](const char *name) { return trimblanks(formboxtext(window, QString::fromLatin1(name))); };
    auto line = [&](const char *label, const char *name) { return SheetLine{QString::fromLatin1(label) + box(name)}; };
    // The empty QString line leaves a blank line between the address and the phone lines.
    return {{heading, true},
            {joined({box("first"), box("middle"), box("last")})},
            {joined({box("co_first"), box("co_middle"), box("co_last")})},
            {box("businessname")},
            {box("address")},
            {cityline(box("city"), box("state"), box("zip"))},
            {QString()},
            line("Home Phone: ", "homephone"),
            line("Work Phone: ", "workphone"),
            line("Cell Phone: ", "cellphone"),
            line("Fax: ", "fax"),
            line("Employer: ", "employer"),
            line("Birthday: ", "birthday"),
            line("Co-Seller Birthday: ", "co_birthday"),
            line("Email: ", "email")};
}

} // namespace keldo
