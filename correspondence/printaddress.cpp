/*
 * Gives a window where the user types an eight-line return address and two positions in
 * millimetres, then prints one envelope page per customer of a list. A Print Sheets click gathers
 * the boxes into an Envelope. printenvelopes then reads the list through readcustomers, keeping
 * only records included in printing, and turns each into mailing address lines. printenvelope
 * places the return block and one customer's lines on a page. envelopestyle picks the font size
 * and the plain/bold split by list code; codes without a style read no customers and print no
 * pages. showprintaddress sets listcode before showing the window, and Command1_Click depends on
 * it.
 */
#include "correspondence/printaddress.h"

#include "core/printing/printer.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "correspondence/customerlists.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace keldo {

namespace {

// The page layout for a whole print, read from the window's boxes once per click.
struct Envelope {
    QStringList returnlines;                                     // the eight boxes
    // Each is the top-left corner of a block, measured from the page's upper left corner.
    double returnx = 0, returny = 0, addressx = 0, addressy = 0; // millimetres
};

// How each list's envelope is set: font size, and which return lines print plain or bold.
struct EnvelopeStyle {
    double fontsize;
    // How many of the return lines, counted from the first, print in normal weight.
    int plainlines;
    // How many of the following lines print in bold.
    int boldlines; // after one empty line
};

// Listing envelopes print lines one to four plain and five to eight bold, at 11 points. Prospect
// envelopes print lines one to five plain at 12 points, so lines six to eight never print. Any
// other code has no style.
std::optional<EnvelopeStyle> envelopestyle(int listcode)
{
    switch (listcode) {
    case customerkind::listing:
        return EnvelopeStyle{11, 4, 4};
    case customerkind::prospect:
        return EnvelopeStyle{12, 5, 0};
    default:
        return std::nullopt;
    }
}

// Each line of a block is placed at the block's left edge; only its first line is placed vertically.
void printblock(const QStringList &lines, double xmm)
{
    for (const QString &line : lines) {
        setprintx(xmm);
        printer().print(line);
    }
}

void printenvelope(const Envelope &envelope, const EnvelopeStyle &style, const QStringList &customer)
{
    Printer &p = printer();
    setprinty(envelope.returny);
    // mid stops at the end of the list. returnlines always holds eight lines from the boxes, and
    // plainlines is at least 4 for both styles, so plain[0] exists.
    QStringList plain = envelope.returnlines.mid(0, style.plainlines);
    // Only the first line is trimmed; the constructor fills it from the salesperson's name.
    plain[0] = trimblanks(plain[0]);
    printblock(plain, envelope.returnx);
    if (style.boldlines > 0) {
        // One empty line separates the bold block from the plain one.
        p.emptyline();
        p.setfontbold(true);
        printblock(envelope.returnlines.mid(style.plainlines, style.boldlines), envelope.returnx);
        // Bold is turned off again, so the customer's address prints plain.
        p.setfontbold(false);
    }
    // The customer's block starts at its own Y, whatever the number of return lines printed above
    // it.
    setprinty(envelope.addressy);
    printblock(customer, envelope.addressx);
}

// One page per included record, a new page before each but the first. False when the list could not be
// read (nothing printed) or the job failed; the user has been told.
bool printenvelopes(int listcode, const Envelope &envelope, QWidget *parent)
{
    Printer &p = printer();
    // For a list code without a style, no customers are read. The function ends the document at
    // once and returns what enddoc reports.
    const std::optional<EnvelopeStyle> style = envelopestyle(listcode);
    if (!style)
        return p.enddoc();
    QList<QStringList> customers;
    // All addresses are collected before any printing starts. A list that cannot be read therefore
    // prints nothing.
    const bool read = readcustomers(
        listcode,
        [&customers](const QSqlRecord &record) {
            if (includedinprinting(record))
                customers.append(mailingaddress(record));
        },
        parent);
    if (!read)
        return false;

    // Held for the whole printing loop and the final enddoc, until the function returns.
    ManualPageBreaks manual(p);
    // The font is set once, before the first page, and holds for every page. printenvelope only
    // turns bold on and off.
    p.setfontname(QStringLiteral("Arial"));
    p.setfontsize(style->fontsize);
    p.setfontbold(false);
    p.setfontunderline(false);
    for (qsizetype i = 0; i < customers.size(); ++i) {
        // There is a page break before every customer but the first, so three customers give two
        // breaks. An empty list prints no pages but still calls enddoc.
        if (i > 0)
            p.newpage();
        printenvelope(envelope, *style, customers.at(i));
    }
    return p.enddoc();
}

// Widths are given in twips and converted to pixels. Zero or less leaves the box at its natural
// width.
QLineEdit *newbox(QWidget *parent, const QString &name, const QString &text, int widthtwips)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(name);
    if (widthtwips > 0)
        box->setFixedWidth(pixelsfromtwips(widthtwips));
    return box;
}

QLabel *newlabel(QWidget *parent, const QString &name, const QString &caption, bool wrap = false)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setWordWrap(wrap);
    return label;
}

// Two position boxes with an "X" between them.
QHBoxLayout *positionrow(QWidget *parent, QLineEdit *x, QLineEdit *y, const QString &labelname)
{
    auto *row = new QHBoxLayout;
    row->addWidget(x);
    row->addWidget(newlabel(parent, labelname, QStringLiteral("X")));
    row->addWidget(y);
    row->addStretch();
    return row;
}

} // namespace

printaddress::printaddress()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("printaddress"));
    fitonscreenwhenshown(this);
    setWindowTitle(QStringLiteral("Print Addresses"));

    // Defaults in millimetres: the return address at 15 from the left and 155 from the top, the
    // customer's address at 140 and 230.
    r_x = newbox(this, QStringLiteral("r_x"), QStringLiteral("15"), 735);
    r_y = newbox(this, QStringLiteral("r_y"), QStringLiteral("155"), 735);
    a_x = newbox(this, QStringLiteral("a_x"), QStringLiteral("140"), 735);
    a_y = newbox(this, QStringLiteral("a_y"), QStringLiteral("230"), 735);
    // Makes the eight return boxes, named returnaddress_0 to returnaddress_7, all empty.
    for (int i = 0; i < int(returnaddress.size()); ++i)
        returnaddress.at(i) = newbox(this, QStringLiteral("returnaddress_%1").arg(i), QString(), 4215);
    // Only the first box starts with a value.
    returnaddress[0]->setText(state().prefs.salespersonname);

    auto *top = new QHBoxLayout;
    top->addLayout(positionrow(this, r_x, r_y, QStringLiteral("Label4")));
    top->addWidget(newlabel(this, QStringLiteral("Label1"),
                            QStringLiteral("X and Y Coordinates from the Upper Left Hand Corner of the Page in "
                                           "Millimeters for the Return Address"),
                            true),
                   1);

    auto *returnblock = new QVBoxLayout;
    returnblock->addWidget(newlabel(this, QStringLiteral("Label2"), QStringLiteral("Return Address")));
    for (int i = 0; i < int(returnaddress.size()); ++i) {
        // A gap separates boxes 0-3 from 4-7. This is the same split the listing style uses
        // between plain and bold lines.
        if (i == 4)
            returnblock->addSpacing(pixelsfromtwips(240));
        returnblock->addWidget(returnaddress.at(i));
    }
    returnblock->addStretch();

    auto *addressblock = new QVBoxLayout;
    addressblock->addWidget(newlabel(this, QStringLiteral("Label3"),
                                     QStringLiteral("X and Y Coordinates from the Upper Left Hand Corner of the "
                                                    "Page in Millimeters for the Address"),
                                     true));
    addressblock->addLayout(positionrow(this, a_x, a_y, QStringLiteral("Label5")));
    addressblock->addSpacing(pixelsfromtwips(240));
    // Label6 to Label8 are fixed sample captions that show where the customer's three lines go.
    // They hold no data.
    int sample = 6;
    for (const char *caption : {"Customer Name", "Address", "City, State Zip"})
        addressblock->addWidget(newlabel(this, QStringLiteral("Label%1").arg(sample++), QLatin1String(caption)));
    addressblock->addStretch();

    auto *middle = new QHBoxLayout;
    middle->addLayout(returnblock);
    middle->addSpacing(pixelsfromtwips(480));
    middle->addLayout(addressblock, 1);

    Command1 = namedbutton(this, QStringLiteral("Command1"), QStringLiteral("Print Sheets"));
    Command2 = namedbutton(this, QStringLiteral("Command2"), QStringLiteral("EXIT"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(pixelsfromtwips(120));
    layout->addLayout(middle, 1);
    // The buttons keep their own size however wide the window is.
    QHBoxLayout *buttons = buttonrow({Command1, Command2}, 1455, 495);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Tab order runs through the return positions and the eight return boxes, then the address
    // positions and the two buttons.
    QList<QWidget *> order{r_x, r_y};
    for (QLineEdit *box : returnaddress)
        order << box;
    order << a_x << a_y << Command1 << Command2;
    settaborder(order);
    // The starting size is 9600 by 6000 twips, converted to pixels.
    resize(pixelsfromtwips(9600), pixelsfromtwips(6000));

    connect(Command1, &QPushButton::clicked, this, &printaddress::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &printaddress::Command2_Click);
}

void printaddress::Command1_Click()
{
    // Only a list envelopes print from must be the one its window shows whole.
    if (envelopestyle(listcode) && !customersprintable(listcode, this))
        return;
    if (!confirmbox(QStringLiteral("Print Addresses?"), this))
        return;
    // The boxes are read at click time, so edits made between prints apply to the next print.
    Envelope envelope;
    for (const QLineEdit *box : returnaddress)
        envelope.returnlines << box->text();
    // The four positions are read from the box text as numbers, in millimetres.
    envelope.returnx = readnumber(r_x->text());
    envelope.returny = readnumber(r_y->text());
    envelope.addressx = readnumber(a_x->text());
    envelope.addressy = readnumber(a_y->text());
    // A list that could not be read, or a failed job, has been reported; the window stays open either way.
    printenvelopes(listcode, envelope, this);
}

void printaddress::Command2_Click()
{
    close();
}

printaddress &showprintaddress(int listcode)
{
    // form gives the one printaddress window. listcode is set before it shows, replacing any code
    // from an earlier call.
    printaddress &window = form<printaddress>();
    window.listcode = listcode;
    window.show();
    window.raise();
    window.activateWindow();
    return window;
}

} // namespace keldo
