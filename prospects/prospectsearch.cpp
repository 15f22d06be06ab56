/*
 * Builds the Search for Prospects window and runs its search. The constructor lays out the shared
 * personal-information frame, a grid of 22 feature check boxes, and a home-information grid of
 * single boxes, combos and from-to ranges, then sets the tab order and the default checks. Widgets
 * carry object names that other code finds them by. Search builds a view from the prospect
 * database through prospectviews and hands it to the prospect window with that window's grid
 * fields. Clear Form empties the text boxes and restores the checks: features off, both types on.
 */
#include "prospects/prospectsearch.h"

#include "core/recordwindow/searchcriteria.h"
#include "core/recordwindow/searchform.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "prospects/prospect.h"
#include "prospects/prospectrec.h"
#include "prospects/prospectviews.h"

#include <QCheckBox>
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

// The date buttons and the boxes they fill; the two on the last-contact range work like the others.
constexpr SearchDateButton datebuttons[] = {
    {"Command4", "dateacquired1"}, {"Command5", "dateacquired2"},    {"Command6", "dateinmarket1"},
    {"Command7", "dateinmarket2"}, {"Command8", "datelastcontact1"}, {"Command10", "datelastcontact2"},
};

} // namespace

// Personal boxes come first, then the home boxes. The constructor relies on this split, taking mid
// of the personal count to get the home part for its tab order. Both ends of each range are
// listed, so Clear Form empties them.
const QStringList &prospectsearch::textboxes()
{
    static const QStringList boxes =
        personalinformationboxes()
        + QStringList{
            QStringLiteral("cities"),         QStringLiteral("construction"),     QStringLiteral("subdivision"),
            QStringLiteral("streets"),        QStringLiteral("squarefeet1"),      QStringLiteral("squarefeet2"),
            QStringLiteral("rooms1"),         QStringLiteral("rooms2"),           QStringLiteral("bedrooms1"),
            QStringLiteral("bedrooms2"),      QStringLiteral("bathrooms1"),       QStringLiteral("bathrooms2"),
            QStringLiteral("basement"),       QStringLiteral("garage"),           QStringLiteral("acres1"),
            QStringLiteral("acres2"),         QStringLiteral("price1"),           QStringLiteral("price2"),
            QStringLiteral("dateacquired1"),  QStringLiteral("dateacquired2"),    QStringLiteral("dateinmarket1"),
            QStringLiteral("dateinmarket2"),  QStringLiteral("datelastcontact1"), QStringLiteral("datelastcontact2"),
            QStringLiteral("prospectsource"), QStringLiteral("interestlevel"),
        };
    return boxes;
}

prospectsearch::prospectsearch(QWidget *parent)
    : SearchWindow(QStringLiteral("prospectsearch"), QStringLiteral("Search for Prospects"), parent)
{
    QGroupBox *personal = personalinformationframe(this, QStringLiteral("Frame8"));

    // Property Features: two columns of eleven.
    auto *features = new QGroupBox(QStringLiteral("Property Features"), this);
    features->setObjectName(QStringLiteral("Frame1_0"));
    auto *f = new QGridLayout(features);
    f->setVerticalSpacing(2);
    // half is 11, so feature i goes to row i % 11, column i / 11. Features 0 to 10 fill the left
    // column and 11 to 21 the right; e.g. feature 13 sits at row 2, column 1. Captions come from
    // the features held in shared state, trimmed.
    const int half = prospectrec::featurecount / 2;
    for (int i = 0; i < prospectrec::featurecount; ++i) {
        auto *check = new QCheckBox(trimblanks(state().features.value(i)), features);
        check->setObjectName(prospectrec::featurebox(i));
        f->addWidget(check, i % half, i / half);
    }

    // Home Information: two columns of label, box (or range "box D to box D").
    auto *home = new QGroupBox(QStringLiteral("Home Information"), this);
    home->setObjectName(QStringLiteral("Frame1_1"));
    auto *h = new QGridLayout(home);
    h->setColumnStretch(1, 1);
    h->setColumnStretch(7, 1);
    // Each column keeps its own next free row, so the left and right columns fill independently of
    // each other.
    int rows[2] = {0, 0};
    // Column c (0 left, 1 right) spans grid columns 6c to 6c+5: label, box, D, "to", box, D.
    auto place = [&](int c, const char *text, QWidget *widget) {
        // The widget spans five grid columns, the width of a range's box, D, to, box, D, so single
        // boxes line up with ranges.
        const int row = rows[c]++;
        h->addWidget(caption(text, home), row, 6 * c);
        h->addWidget(widget, row, 6 * c + 1, 1, 5);
    };
    // The whole datebuttons table is passed to every range; its entries name only the date-range
    // boxes.
    auto range = [&](int c, const char *text, const char *first, const char *second) {
        addrange(h, rows[c]++, 6 * c, text, QString::fromLatin1(first), QString::fromLatin1(second), datebuttons);
    };
    place(0, "City Desired:", addbox(QStringLiteral("cities")));
    place(0, "Construction:", addcombo(QStringLiteral("construction")));
    place(0, "Subdivision:", addbox(QStringLiteral("subdivision")));
    place(0, "Street:", addbox(QStringLiteral("streets")));
    range(0, "Square Feet:", "squarefeet1", "squarefeet2");
    range(0, "Rooms:", "rooms1", "rooms2");
    range(0, "Bedrooms:", "bedrooms1", "bedrooms2");
    range(0, "Bathrooms:", "bathrooms1", "bathrooms2");
    place(0, "Basement:", addcombo(QStringLiteral("basement")));
    place(1, "Garage:", addcombo(QStringLiteral("garage")));
    range(1, "Acres:", "acres1", "acres2");
    range(1, "Price: $", "price1", "price2");
    range(1, "Date Acquired:", "dateacquired1", "dateacquired2");
    range(1, "Date in Market:", "dateinmarket1", "dateinmarket2");
    range(1, "Date Last Contact::", "datelastcontact1", "datelastcontact2");
    place(1, "Prospect Source:", addcombo(QStringLiteral("prospectsource")));
    // The combo offers the three levels, but its edit text is cleared so a new search starts
    // without a level.
    QComboBox *interest = addcombo(QStringLiteral("interestlevel"));
    interest->addItems(prospectrec::interestlevels());
    interest->setEditText(QString());
    place(1, "Interest Level:", interest);
    auto *types = new QHBoxLayout;
    const char *const typecaptions[prospectrec::typecount] = {"Listing Prospect", "Buying Prospect"};
    for (int i = 0; i < prospectrec::typecount; ++i) {
        auto *check = new QCheckBox(QString::fromLatin1(typecaptions[i]), home);
        check->setObjectName(prospectrec::typebox(i));
        types->addWidget(check);
    }
    types->addStretch(1);
    // The type checks take the right column's next row, starting at grid column 7, the box column
    // of the right side (6 × 1 + 1).
    h->addLayout(types, rows[1]++, 7, 1, 5);
    // The row after the taller column takes the spare height, which keeps the filled rows packed
    // at the top.
    h->setRowStretch(std::max(rows[0], rows[1]), 1);

    auto *top = new QHBoxLayout;
    top->addWidget(personal, 1);
    top->addWidget(features, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(home, 1);
    layout->addLayout(commandrow({{"Command1", "Search", [this] { Command1_Click(); }},
                                  {"Command2", "Clear Form", [this] { Command2_Click(); }},
                                  {"Command3", "EXIT", [this] { Command3_Click(); }}},
                                 100));

    const QStringList personalboxes = personalinformationboxes();
    // Tab order runs through the personal boxes, the features, the home boxes, the types and then
    // the three buttons. It differs from textboxes because the features are inserted after the
    // personal part.
    QStringList order = personalboxes;
    for (int i = 0; i < prospectrec::featurecount; ++i)
        order << prospectrec::featurebox(i);
    order << textboxes().mid(personalboxes.size());
    for (int i = 0; i < prospectrec::typecount; ++i)
        order << prospectrec::typebox(i);
    order << QStringList{QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("Command3")};
    settaborder(this, order);
    // resetchecks finds each check box by name, so it can only run after they have all been
    // created.
    resetchecks();
    resize(900, 600);
}

QComboBox *prospectsearch::addcombo(const QString &name)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(name);
    // The combo is editable so any text can be typed as a criterion; NoInsert keeps typed text out
    // of the item list.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QWidget *prospectsearch::box(const QString &name) const
{
    return findChild<QWidget *>(name);
}

// The default state requires no feature and includes both prospect types.
void prospectsearch::resetchecks()
{
    for (int i = 0; i < prospectrec::featurecount; ++i)
        findChild<QCheckBox *>(prospectrec::featurebox(i))->setChecked(false);
    for (int i = 0; i < prospectrec::typecount; ++i)
        findChild<QCheckBox *>(prospectrec::typebox(i))->setChecked(true);
}

void prospectsearch::Command1_Click()
{
    // Builds the view from prospect_db with the prospect search base and the criteria read from
    // this window. The result shows in the prospect window's grid fields, or "No Prospects Found"
    // is reported. form<prospect>() supplies the prospect window when it is needed.
    runsearch(customerkind::prospect,
              searchview(state().prospect_db, prospectviews::searchbase(), prospectviews::searchcriteria(), this),
              prospect::prospectsetup().gridfields, QStringLiteral("No Prospects Found"),
              []() -> RecordWindow & { return form<prospect>(); });
}

void prospectsearch::Command2_Click()
{
    // Only the text boxes are cleared; the checks return to their defaults rather than all being
    // switched off.
    clearboxes(this, textboxes());
    resetchecks();
}

void prospectsearch::Command3_Click()
{
    // EXIT leaves this window for the prospect window.
    leaveto(form<prospect>());
}

} // namespace keldo
