/*
 * Builds the printable record sheet for a listing window from the current text of its form boxes,
 * so unsaved edits print exactly as shown. Each box's text has its blanks trimmed and is appended
 * to a fixed caption by the small lambdas at the top. Three blocks come out: the seller lines from
 * customerlines, the property particulars and the listing terms.
 */
#include "listings/listingprint.h"

#include "core/recordwindow/fieldrules.h"
#include "core/storage/textrules.h"

namespace keldo::listingprint {

QVector<SheetBlock> recordsheet(const QWidget *window)
{
    // Every box is looked up by object name on the window. An empty box leaves its caption
    // standing alone, so an empty garage box prints "Garage: ".
    auto box = [window](const char *name) { return trimblanks(formboxtext(window, QString::fromLatin1(name))); };
    auto line = [&](const char *label, const char *name) { return SheetLine{QString::fromLatin1(label) + box(name)}; };
    // The true second value marks the line as a heading. Lines built by line leave it at its
    // default.
    auto heading = [](const char *text) { return SheetLine{QString::fromLatin1(text), true}; };

    // The seller lines are whatever customerlines yields for this window under the "Seller" title.
    SheetBlock seller{15, 15, customerlines(window, QStringLiteral("Seller"))};
    // Two lines join several boxes instead of one: cityline merges city, state and zip, and the
    // lot line puts " X " between its parts, so lotx "60" and loty "120" give "Lot X-Y: 60 X 120".
    SheetBlock property{15,
                        85,
                        {heading("Property Particulars"),
                         line("Address: ", "listingaddress"),
                         {cityline(box("listingcity"), box("listingstate"), box("listingzip"))},
                         line("Construction: ", "construction"),
                         line("Legal: ", "legaldescription"),
                         line("Subdivision: ", "subdivision"),
                         line("Year Built: ", "yearbuilt"),
                         line("Square Feet: ", "squarefeet"),
                         line("# Rooms:", "rooms"),
                         line("# Bedrooms: ", "bedrooms"),
                         line("Bathrooms: ", "bathrooms"),
                         line("Basement: ", "basement"),
                         line("Garage: ", "garage"),
                         line("City Tax: $", "citytaxes"),
                         line("County Tax: $", "countytaxes"),
                         {QStringLiteral("Lot X-Y: ") + box("lotx") + QStringLiteral(" X ") + box("loty")},
                         line("Acres: ", "acres")}};
    // The dollar sign is part of the price caption, while the percent sign goes after the
    // commission box, so "5" prints as "Commission: 5%".
    SheetBlock terms{110,
                     15,
                     {heading("Listing Particulars"),
                      line("Date Listed: ", "datelisted"),
                      line("Date Expires: ", "dateexpires"),
                      line("Listing Source: ", "listingsource"),
                      line("Listing Price: $", "listingprice"),
                      {QStringLiteral("Commission: ") + box("commission") + u'%'},
                      line("Date Last Contact: ", "datelastcontact"),
                      line("Date Next Contact: ", "datenextcontact"),
                      line("MLS #: ", "mls")}};
    return {seller, property, terms};
}

} // namespace keldo::listingprint
