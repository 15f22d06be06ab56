/*
 * Builds the "Graph of Sales" window: three captioned charts stacked over a range box of two month
 * lists and two year boxes, then two buttons. The constructor lays these out and ends by calling
 * load, which fills the month lists, sets today's month and year and hides the charts. Create
 * Graphs asks monthtable for the range from the sold database. On success it fills all three
 * charts from the same rows, aligns their plot areas and shows them; every other outcome reports
 * in a box and leaves the charts as they were.
 */
#include "sold/graph.h"

#include "core/storage/clock.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowservices.h"
#include "sold/barchart.h"
#include "sold/monthtable.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldo {

namespace {

QLabel *caption(QWidget *parent, const char *name, const char *text)
{
    auto *label = new QLabel(QLatin1String(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

BarChart *chart(QWidget *parent, const char *name, const char *tip)
{
    auto *chart = new BarChart(parent);
    chart->setObjectName(QLatin1String(name));
    chart->setToolTip(QLatin1String(tip));
    // A hidden chart keeps its place, so the captions stand where the charts will appear.
    QSizePolicy policy = chart->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    chart->setSizePolicy(policy);
    return chart;
}

QComboBox *monthlist(QWidget *parent, const char *name, const char *tip)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setToolTip(QLatin1String(tip));
    list->setEditable(false); // a month is chosen, never typed
    return list;
}

QLineEdit *yearbox(QWidget *parent, const char *name, const char *tip)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(QLatin1String(tip));
    box->setFixedWidth(pixelsfromtwips(855));
    return box;
}

} // namespace

graph::graph()
{
    setAttribute(Qt::WA_DeleteOnClose);
    // This window is not counted when the application decides whether its last window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("graph"));
    fitonscreenwhenshown(this);
    setWindowTitle(QStringLiteral("Graph of Sales"));

    Label1 = caption(this, "Label1", "UNITS SOLD");
    chart1 = chart(this, "chart1", "Units Sold");
    // Both captions take the object name "Label2"; they are told apart by their order in the list.
    Label2 = {caption(this, "Label2", "TOTAL IN SALES"), caption(this, "Label2", "COMMISSION")};
    chart2 = chart(this, "chart2", "Money Made");
    chart3 = chart(this, "chart3", "Money Made");

    Frame1 = new QGroupBox(QStringLiteral("Choose Beginning and Ending Month and Year"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    mon1 = monthlist(Frame1, "mon1", "Beginning Month");
    year1 = yearbox(Frame1, "year1", "Beginning Year");
    mon2 = monthlist(Frame1, "mon2", "Ending Month");
    year2 = yearbox(Frame1, "year2", "Ending Year");
    auto *range = new QGridLayout(Frame1);
    int column = 0;
    // Each pair takes four grid columns: its caption, the month, the year and a spacer at least
    // 240 twips wide. Row 0 holds the "Month" and "Year" headings over the row 1 widgets. The
    // first pair fills columns 0 to 3 and the second 4 to 7, and column 8 takes the stretch.
    for (const auto &[text, month, year] :
         {std::tuple{"Beginning Month:", mon1, year1}, std::tuple{"Ending Month:", mon2, year2}}) {
        range->addWidget(new QLabel(QLatin1String(text), Frame1), 1, column++, Qt::AlignRight);
        range->addWidget(new QLabel(QStringLiteral("Month"), Frame1), 0, column);
        range->addWidget(month, 1, column++);
        range->addWidget(new QLabel(QStringLiteral("Year"), Frame1), 0, column);
        range->addWidget(year, 1, column++);
        range->setColumnMinimumWidth(column, pixelsfromtwips(240));
        ++column;
    }
    range->setColumnStretch(column, 1);

    Command1 = namedbutton(this, QStringLiteral("Command1"), QStringLiteral("Create &Graphs"));
    Command3 = namedbutton(this, QStringLiteral("Command3"), QStringLiteral("E&XIT"));
    QHBoxLayout *buttons = buttonrow({Command1, Command3}, 1455, 495);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    for (const auto &[label, barchart] :
         {std::pair{Label1, chart1}, std::pair{Label2[0], chart2}, std::pair{Label2[1], chart3}}) {
        layout->addWidget(label);
        layout->addWidget(barchart, 1);
    }
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    settaborder({mon1, year1, mon2, year2, Command1, Command3});
    resize(pixelsfromtwips(9600), pixelsfromtwips(9000));

    connect(Command1, &QPushButton::clicked, this, &graph::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &graph::Command3_Click);
    // Called last, once every list, box and chart it fills exists.
    load();
}

void graph::load()
{
    const QStringList months{QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                             QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                             QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                             QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    const QDate today = clock::today();
    for (QComboBox *list : {mon1, mon2}) {
        list->addItems(months);
        // The lists run from January, so month m sits at index m - 1.
        list->setCurrentIndex(today.month() - 1);
    }
    for (QLineEdit *box : {year1, year2})
        box->setText(QString::number(today.year()).rightJustified(4, QLatin1Char('0')));
    for (BarChart *barchart : {chart1, chart2, chart3})
        barchart->hide();
}

void graph::Command1_Click()
{
    // The list index plus 1 gives months 1 to 12. The year texts pass unchecked, since monthtable
    // validates them.
    const MonthTable table =
        monthtable(state().sold_db, mon1->currentIndex() + 1, year1->text(), mon2->currentIndex() + 1, year2->text());
    switch (table.outcome) {
    case MonthTable::Outcome::invaliddates:
        errorbox(QStringLiteral("Invalid Dates!"), this);
        return;
    case MonthTable::Outcome::nothingsold:
        messagebox(QStringLiteral("No Customers Sold Between those Dates"), this);
        return;
    case MonthTable::Outcome::failed:
        // The charts keep what they showed.
        errorbox(readfailure(state().sold_db, recordkind(customerkind::sold).records, table.error), this);
        return;
    case MonthTable::Outcome::ok:
        showtables(table.rows);
        return;
    }
}

void graph::showtables(const QVector<MonthRow> &rows)
{
    // The three series come from the same rows, so bar i in every chart is the same month with the
    // same label.
    QVector<BarRow> units, sales, commission;
    for (const MonthRow &row : rows) {
        units.append({row.label, static_cast<double>(row.units)});
        sales.append({row.label, row.sales});
        commission.append({row.label, row.commission});
    }
    chart1->setrows(units);
    chart2->setrows(sales);
    chart3->setrows(commission);
    // Must follow setrows, because each chart's axis width depends on its new scale.
    alignplotareas({chart1, chart2, chart3});
    for (BarChart *barchart : {chart1, chart2, chart3})
        barchart->show();
}

void graph::Command3_Click()
{
    close();
}

void graph::closeEvent(QCloseEvent *event)
{
    // The close is always accepted.
    event->accept();
    bringmainwindowforward();
}

graph &showgraph()
{
    graph &window = form<graph>();
    window.show();
    window.raise();
    window.activateWindow();
    return window;
}

} // namespace keldo
