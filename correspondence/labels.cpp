#include "correspondence/labels.h"

#include "core/printing/printer.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "correspondence/customerlists.h"

#include <QPushButton>

namespace keldo {

namespace {

constexpr int labelspersheet = 30;
constexpr double twipsperinch = 1440;
// Left edges of the three label columns, inches; the sheet's columns are not evenly spaced.
constexpr std::array<double, 3> columnleft{0.25, 2.92, 5.84};

// Only the listing window prints every record of its view.
bool takeslabel(int kind, const QSqlRecord &record)
{
    return kind == customerkind::listing || includedinprinting(record);
}

// Column and row of a label from the start-up tables (built from the sheet's order when missing).
std::pair<int, int> labelplace(int labelnumber)
{
    const SharedState &s = state();
    const int column = s.labelcol.at(labelnumber), row = s.labelrow.at(labelnumber);
    if (column >= 1 && column <= 3 && row >= 1)
        return {column, row};
    return {(labelnumber - 1) % 3 + 1, (labelnumber - 1) / 3 + 1};
}

// A long line stops a tenth of an inch before the next label (or at the printable edge), so it
// never prints onto its neighbour.
double labelwidth(const Printer &printer, int column)
{
    const double right = column < 3 ? columnleft.at(column) * twipsperinch - 0.1 * twipsperinch : printer.scalewidth();
    return right - columnleft.at(column - 1) * twipsperinch;
}

void printlabel(Printer &printer, const QStringList &lines, int labelnumber, double adjustinches)
{
    const auto [column, row] = labelplace(labelnumber);
    const double x = columnleft.at(column - 1) * twipsperinch;
    printer.setcurrenty((row - 1 + adjustinches) * twipsperinch);
    for (const QString &line : lines) {
        printer.setcurrentx(x);
        printer.print(printer.fitwidth(line, labelwidth(printer, column)));
    }
}

} // namespace

bool printlabelsheet(int kind, int startlabel, QWidget *parent)
{
    QList<QStringList> labels;
    const bool read = readcustomers(
        kind,
        [&](const QSqlRecord &record) {
            if (takeslabel(kind, record))
                labels.append(mailingaddress(record));
        },
        parent);
    if (!read)
        return false;

    Printer &printer = keldo::printer();
    ManualPageBreaks manual(printer);
    printer.setfontname(QStringLiteral("Arial"));
    printer.setfontsize(12);
    printer.setfontbold(false);
    printer.setfontunderline(false);
    const double adjust = readnumber(state().prefs.labeladjust);

    int labelnumber = std::clamp(startlabel, 1, labelspersheet) - 1;
    for (const QStringList &lines : std::as_const(labels)) {
        if (++labelnumber > labelspersheet) {
            labelnumber = 1;
            printer.newpage();
        }
        printlabel(printer, lines, labelnumber, adjust);
    }
    return printer.enddoc();
}

bool handofflabels(int kind, const QString &emptyviewtext, QWidget *parent)
{
    if (!handofflist(kind, emptyviewtext, parent))
        return false;
    state().labelsource = static_cast<quint8>(kind);
    showlabel();
    return true;
}

label::label()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("label"));
    fitonscreenwhenshown(this);
    setWindowTitle(QStringLiteral("Click on Starting Label"));
    setFixedSize(pixelsfromtwips(4440), pixelsfromtwips(6960));

    // The buttons mirror the sheet; rows are 600 twips apart, so 615-high buttons overlap a little.
    const std::array<int, 3> left{120, 1560, 3000};
    for (int index = 0; index < labelspersheet; ++index) {
        QPushButton *button =
            namedbutton(this, QStringLiteral("Command1_%1").arg(index), QString::number(index + 1), true);
        button->setGeometry(pixelsfromtwips(left.at(index % 3)), pixelsfromtwips(120 + 600 * (index / 3)),
                            pixelsfromtwips(1335), pixelsfromtwips(615));
        connect(button, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        Command1.at(index) = button;
    }
    Command2 = namedbutton(this, QStringLiteral("Command2"), QStringLiteral("E&XIT without Printing Labels"));
    Command2->setGeometry(pixelsfromtwips(120), pixelsfromtwips(6240), pixelsfromtwips(4215), pixelsfromtwips(615));
    connect(Command2, &QPushButton::clicked, this, &label::Command2_Click);
}

void label::Command1_Click(int index)
{
    if (!customersprintable(state().labelsource, this) || !confirmbox(QStringLiteral("Print Labels?"), this))
        return;
    // A list that could not be read, or a failed job, has been reported; the window stays for another try.
    if (printlabelsheet(state().labelsource, index + 1, this))
        close();
}

void label::Command2_Click()
{
    close();
}

label &showlabel()
{
    label &window = form<label>();
    window.show();
    window.raise();
    window.activateWindow();
    return window;
}

} // namespace keldo
