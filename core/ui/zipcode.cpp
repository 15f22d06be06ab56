/*
 * Looks up city, state and zip in the zip table and adds rows to it through one shared list,
 * state().zipcode_rs. lookupcity reopens that list on a city view and reads its current row by
 * key. citylookup drives lookupcity from a record window's boxes and, on a true miss, offers the
 * zip-code window. That window's Add button adds through whatever list the latest look-up left
 * open, and opens one itself only when none is open.
 */
#include "core/ui/zipcode.h"

#include "core/storage/database.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/storage/zipcodestore.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace keldo {

namespace {

// The subject named in read-failure boxes for the zip table, used by both the look-up and the Add
// button.
const QString zipcodes = QStringLiteral("the zip codes");

// Reopens the shared state().zipcode_rs on the view that cityview builds from the typed texts,
// keyed by rowid, and leaves it open afterwards, so a later Add goes through this same list.
bool openzipview(QString *error, const QString &typed, const QString &typedstate = QString(),
                 const QString &typedzip = QString())
{
    SharedState &s = state();
    return s.zipcode_rs.open(s.zipcode_db, cityview(s.zipcode_db, typed, typedstate, typedzip), QStringLiteral("rowid"),
                             error);
}

} // namespace

std::optional<ZipCodeRow> lookupcity(const QString &typed, const QString &typedstate, const QString &typedzip,
                                     QString *error)
{
    // Cleared first: a miss returns without writing it, so it stays empty, and citylookup can tell
    // a miss from a failed read.
    if (error)
        error->clear();
    // An empty box would match every row and fill the table's first city.
    if (trimblanks(typed).isEmpty())
        return std::nullopt;
    if (!openzipview(error, typed, typedstate, typedzip))
        return std::nullopt;
    const RecordList &list = state().zipcode_rs;
    if (list.count() == 0)
        return std::nullopt;
    // The row is read afresh by the list's current key; when the read fails, nothing is returned
    // and *error holds what readrecord wrote.
    const std::optional<QSqlRecord> row = readrecord(list.database(), list.keyfield(), list.key(), error);
    if (!row)
        return std::nullopt;
    // Each field is trimmed of blanks, so padded stored values fill the boxes without their
    // padding.
    const auto field = [&row](const char *name) { return trimblanks(row->value(QLatin1String(name)).toString()); };
    return ZipCodeRow{field("z_city"), field("z_state"), field("z_zip")};
}

bool citylookup(QLineEdit *city, QLineEdit *statebox, QLineEdit *zip, QWidget *next)
{
    // Checked here as well as in lookupcity, because lookupcity's empty result with no error would
    // otherwise be taken as a miss and would ask to add a zip code.
    if (trimblanks(city->text()).isEmpty())
        return false;
    QString error;
    const std::optional<ZipCodeRow> row = lookupcity(city->text(), statebox->text(), zip->text(), &error);
    if (row) {
        city->setText(row->city);
        statebox->setText(row->state);
        zip->setText(row->zip);
        // next may be null; the focus then stays where it was.
        if (next)
            next->setFocus();
        return true;
    }
    // A table that could not be read is no miss: the boxes stay as typed, and nothing is offered.
    if (!error.isEmpty()) {
        errorbox(readfailure(state().zipcode_db, zipcodes, error), city->window());
        return false;
    }
    // Only a true miss gets here. The zip-code window opens near the record window, and the typed
    // city is not copied into its boxes.
    if (confirmbox(QStringLiteral("Enter New Zip Code?"), city->window()))
        showzipcode(city->window());
    return false;
}

zipcode::zipcode()
{
    // Closing deletes the window, and closing it never ends the program, even when it is the last
    // window open.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("zipcode"));
    setWindowTitle(QStringLiteral("Add City, State, Zip Code"));

    zcity = new QLineEdit(this);
    zcity->setObjectName(QStringLiteral("zcity"));
    zcity->setFixedWidth(pixelsfromtwips(2415));
    zstate = new QLineEdit(this);
    zstate->setObjectName(QStringLiteral("zstate"));
    zstate->setFixedWidth(pixelsfromtwips(615));
    zzip = new QLineEdit(this);
    zzip->setObjectName(QStringLiteral("zzip"));
    zzip->setFixedWidth(pixelsfromtwips(1335));

    // One row per caption: a right-aligned label in column 0, and its fixed-width box at the left
    // of column 1, which takes the spare width.
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &[caption, box] :
         {std::pair{"City:", zcity}, std::pair{"State:", zstate}, std::pair{"Zip Code:", zzip}}) {
        auto *label = new QLabel(QLatin1String(caption), this);
        label->setObjectName(QStringLiteral("Label1"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(pixelsfromtwips(1695));
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1, Qt::AlignLeft);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    Command1 = namedbutton(this, QStringLiteral("Command1"), QStringLiteral("Add"));
    Command2 = namedbutton(this, QStringLiteral("Command2"), QStringLiteral("Clear"));
    Command3 = namedbutton(this, QStringLiteral("Command3"), QStringLiteral("EXIT"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonrow({Command1, Command2, Command3}, 1455, 495));
    // Tab runs through the three boxes first and then the buttons in their shown order.
    settaborder({zcity, zstate, zzip, Command1, Command2, Command3});
    resize(pixelsfromtwips(4740), pixelsfromtwips(1770));

    connect(Command1, &QPushButton::clicked, this, &zipcode::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &zipcode::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &zipcode::Command3_Click);
    // Enter in the zip box adds the row, which closes the window.
    connect(zzip, &QLineEdit::returnPressed, this, &zipcode::Command1_Click);
}

// Adds the three trimmed boxes as one row; on success it says so and closes the window, which
// deletes it.
void zipcode::Command1_Click()
{
    SharedState &s = state();
    QString error;
    // The list of the latest look-up takes the row; without one, a list is opened for it.
    if (!s.zipcode_rs.isopen() && !openzipview(&error, QString())) {
        errorbox(readfailure(s.zipcode_db, zipcodes, error), this);
        return;
    }
    // The keys are the table's column names, the same fields lookupcity reads back.
    const QVariantMap row{{QStringLiteral("z_city"), trimblanks(zcity->text())},
                          {QStringLiteral("z_state"), trimblanks(zstate->text())},
                          {QStringLiteral("z_zip"), trimblanks(zzip->text())}};
    if (!s.zipcode_rs.addnew(row, &error)) {
        // Nothing typed is lost: the window stays open for another try.
        errorbox(writefailure(s.zipcode_db, QStringLiteral("add the zip code"), error), this);
        return;
    }
    messagebox(QStringLiteral("Zip Code Added"), this);
    close();
}

// Empties only the boxes; the shared list and any row already added are not touched.
void zipcode::Command2_Click()
{
    zcity->clear();
    zstate->clear();
    zzip->clear();
}

void zipcode::Command3_Click()
{
    close();
}

// Only a window not yet visible is placed, so an open one keeps its spot; show, raise and
// activateWindow then bring it forward in either case.
zipcode &showzipcode(QWidget *opener)
{
    zipcode &window = form<zipcode>();
    if (!window.isVisible())
        placenear(&window, opener);
    window.show();
    window.raise();
    window.activateWindow();
    return window;
}

} // namespace keldo
