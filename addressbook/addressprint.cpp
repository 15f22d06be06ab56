/*
 * Prints one address book entry from the window's boxes and tells Print List where each grid
 * column goes. printaddress reads each box by name, trims it, and sends the lines to the program's
 * printer.
 */
#include "addressbook/addressprint.h"

#include "core/printing/printer.h"
#include "core/recordwindow/fieldrules.h"
#include "core/recordwindow/recordsheet.h"
#include "core/storage/textrules.h"

#include <QStringList>

namespace keldo::addressprint {

bool printaddress(const QWidget *window)
{
    auto box = [window](const char *name) { return trimblanks(formboxtext(window, QString::fromLatin1(name))); };
    // The empty entry puts a line of its own between the address and the phones.
    const QStringList lines{
        joined({box("first"), box("middle"), box("last")}),
        box("businessname"),
        box("address"),
        cityline(box("city"), box("state"), box("zip")),
        QString(),
        labelled(QStringLiteral("Home Phone: "), box("homephone")),
        labelled(QStringLiteral("Work Phone: "), box("workphone")),
        labelled(QStringLiteral("Cell Phone: "), box("cellphone")),
        labelled(QStringLiteral("Fax: "), box("fax")),
        labelled(QStringLiteral("Email: "), box("email")),
    };
    // Only the size is set: the face, bold and the print position stay as the printer has them.
    Printer &p = printer();
    p.setfontsize(11);
    for (const QString &line : lines)
        p.print(line);
    // The caller gets whatever enddoc reports for the job.
    return p.enddoc();
}

ListLayout listlayout()
{
    ListLayout layout;
    // Six x positions, one for each grid column in order, Name first and Work Phone last.
    layout.columnx = {20, 60, 100, 140, 180, 210};
    return layout;
}

} // namespace keldo::addressprint
