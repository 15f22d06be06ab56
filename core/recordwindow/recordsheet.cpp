#include "core/recordwindow/recordsheet.h"

#include "core/printing/printer.h"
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
        printer.setfontbold(false);
        printer.setfontunderline(false);
    }
    return printer.enddoc();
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
    return trimblanks(city) + QStringLiteral(", ") + trimblanks(state) + u' ' + trimblanks(zip);
}

} // namespace keldo
