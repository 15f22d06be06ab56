/*
 * Builds the prospect record sheet as three blocks of lines, read straight from the window's boxes
 * and check boxes, so unsaved edits print as they stand. Each text line is a caption followed by
 * that box's trimmed text. Headings are lines with the second SheetLine member set to true. The
 * particulars block grows by condition: one line per ticked type, then the contact dates, a blank
 * line, a Features heading and one line per ticked feature.
 */
#include "prospects/prospectprint.h"

#include "core/recordwindow/fieldrules.h"
#include "core/storage/textrules.h"
#include "prospects/prospectrec.h"

#include <QCheckBox>
#include <QWidget>

namespace keldo::prospectprint {

namespace {

// True only when a check box of that name exists and is checked, so a missing box counts as
// unticked.
bool ticked(const QWidget *window, const QString &name)
{
    const auto *check = window->findChild<const QCheckBox *>(name);
    return check && check->isChecked();
}

} // namespace

QVector<SheetBlock> recordsheet(const QWidget *window)
{
    // The caption is always kept, so a blank box still prints its caption alone, e.g. "Garage: "
    // with nothing after it.
    auto box = [window](const char *name) { return trimblanks(formboxtext(window, QString::fromLatin1(name))); };
    auto line = [&](const char *label, const char *name) { return SheetLine{QString::fromLatin1(label) + box(name)}; };
    auto heading = [](const char *text) { return SheetLine{QString::fromLatin1(text), true}; };

    SheetBlock customer{15, 15, customerlines(window, QStringLiteral("Customer"))};
    SheetBlock home{15,
                    85,
                    {heading("Home Information or Home Desired"), line("Cities Desired: ", "cities"),
                     line("Construction: ", "construction"), line("Subs Desired: ", "subdivision"),
                     line("Streets: ", "streets"), line("Square Feet: ", "squarefeet"), line("# Rooms:", "rooms"),
                     line("# Bedrooms: ", "bedrooms"), line("Bathrooms: ", "bathrooms"), line("Basement: ", "basement"),
                     line("Garage: ", "garage"), line("Acres: ", "acres"), line("Price Desired: $", "price")}};
    SheetBlock particulars{110,
                           15,
                           {heading("Prospect Particulars"), line("Date Acquired: ", "dateacquired"),
                            line("Date in Market: ", "dateinmarket"), line("Prospect Source: ", "prospectsource"),
                            line("Interest Level: ", "interestlevel")}};
    // Type lines appear only for ticked types, in index order (0 Listing, 1 Buying), so with
    // neither ticked neither prints.
    if (ticked(window, prospectrec::typebox(0)))
        particulars.lines << SheetLine{QStringLiteral("Listing Prospect")};
    if (ticked(window, prospectrec::typebox(1)))
        particulars.lines << SheetLine{QStringLiteral("Buying Prospect")};
    particulars.lines << line("Date Last Contact: ", "datelastcontact")
                      << line("Date Next Contact: ", "datenextcontact") << SheetLine{QString()} << heading("Features");
    for (int i = 0; i < prospectrec::featurecount; ++i) {
        const QString name = prospectrec::featurebox(i);
        // Each feature line uses the check box's own text, trimmed, rather than a fixed caption;
        // unticked features are left out entirely.
        if (ticked(window, name))
            particulars.lines << SheetLine{trimblanks(window->findChild<const QCheckBox *>(name)->text())};
    }
    return {customer, home, particulars};
}

} // namespace keldo::prospectprint
