/*
 * Lays out the printed sheet of the sale on screen as three blocks: the seller, the property with
 * its money, and the agents. Every figure is read from the window's boxes by name, with blanks
 * trimmed, so the sheet shows the form as it stands.
 */
#include "sold/soldprint.h"

#include "core/recordwindow/fieldrules.h"
#include "core/storage/textrules.h"
#include "sold/soldrec.h"

namespace keldo::soldprint {

QVector<SheetBlock> recordsheet(const QWidget *window)
{
    // box reads a form box by name and trims its blanks. b takes a C string name, line joins a
    // label to a box's text, and heading makes a line whose second member is true.
    auto box = [window](const QString &name) { return trimblanks(formboxtext(window, name)); };
    auto b = [&box](const char *name) { return box(QString::fromLatin1(name)); };
    auto line = [&](const char *label, const char *name) { return SheetLine{QString::fromLatin1(label) + b(name)}; };
    auto heading = [](const char *text) { return SheetLine{QString::fromLatin1(text), true}; };

    SheetBlock seller{15, 15, customerlines(window, QStringLiteral("Seller"))};
    // Lines in braces are built by hand where a line joins several boxes, such as the city line,
    // the lot size, and the rate followed by "%"; an empty QString gives a blank spacer line.
    SheetBlock property{15,
                        85,
                        {heading("Property Sold"),
                         line("Business Name: ", "soldbusiness"),
                         line("Address: ", "soldaddress"),
                         {cityline(b("soldcity"), b("soldstate"), b("soldzip"))},
                         line("Construction: ", "construction"),
                         line("Square Feet: ", "squarefeet"),
                         line("Bedrooms: ", "bedrooms"),
                         line("Bathrooms: ", "bathrooms"),
                         line("Basement: ", "basement"),
                         line("Garage: ", "garage"),
                         {QStringLiteral("Lot X-Y: ") + b("lotx") + QStringLiteral(" X ") + b("loty")},
                         line("Acres: ", "acres"),
                         line("Date Sold: ", "datesold"),
                         line("Customer Source: ", "customersource"),
                         {QString()},
                         heading("Money Made"),
                         line("Selling Price: $", "sellingprice"),
                         {QStringLiteral("Commission Rate: ") + b("commissionrate") + u'%'},
                         line("Commission: $", "commission"),
                         line("Expenses: $", "expenses"),
                         line("Net Commission: $", "netcommission")}};

    SheetBlock agents{110, 15, {heading("You Are...")}};
    // A single "&" here, since print text has no keyboard mnemonics to escape.
    const char *const parts[3] = {"Listing Agent", "Selling Agent", "Listing & Selling Agent"};
    for (int i = 0; i < 3; ++i) {
        // A part is printed only when its agency box gives non-empty text, so any combination of
        // the three can appear, or none.
        if (!box(soldrec::agencybox(i)).isEmpty())
            agents.lines.append({QString::fromLatin1(parts[i])});
    }
    agents.lines += {{QString()},
                     heading("Listing Agent (if not you)"),
                     line("Name: ", "listingname"),
                     line("Company: ", "listingcompany"),
                     line("Phone #: ", "listingphone"),
                     {QString()},
                     heading("Selling Agent (if not you)"),
                     line("Name: ", "sellingname"),
                     line("Company: ", "sellingcompany"),
                     line("Phone #: ", "sellingphone"),
                     {QString()},
                     line("Date/Last Contact: ", "datelastcontact"),
                     line("Next Contact Date: ", "datenextcontact")};
    // Blocks are returned in order: seller, property, agents.
    return {seller, property, agents};
}

} // namespace keldo::soldprint
