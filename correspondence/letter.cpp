/*
 * Builds the Print Letters window and prints from it. Load Letter reads a template into rtf1,
 * enables Print Letter and keeps the template's path in the shared state. Print Letter gets the
 * customer kind from lettermode, checks the margins, and prints either each included record of the
 * list or the record shown. Every letter goes through printfor, which reloads the template from
 * the kept path, merges it with the record and the P.S., prints it, and reloads the template
 * again, so rtf1 holds the template between letters. The margin boxes start from the preferences
 * and are read again for each print.
 */
#include "correspondence/letter.h"

#include "core/richtext/richtextbox.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "correspondence/customerlists.h"
#include "correspondence/letterprint.h"
#include "correspondence/mergeletter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldo {

namespace {

// Each margin box is at most 900 twips wide, since it holds a short number of inches.
QLineEdit *marginbox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1StringView(name));
    box->setMaximumWidth(pixelsfromtwips(900));
    return box;
}

} // namespace

// A top-level window even when it is given a parent. load() runs last because it fills widgets
// that must already exist.
letter::letter(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("letter"));
    fitonscreenwhenshown(this);
    setWindowTitle(QStringLiteral("Print Letters"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(pixelsfromtwips(9600), pixelsfromtwips(7200));

    rtf1 = new RichTextBox(this);
    rtf1->setObjectName(QStringLiteral("rtf1"));
    // Shows the template; the agent may select and copy from it, not change it.
    rtf1->setReadOnly(true);
    rtf1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    Frame1 = new QGroupBox(QStringLiteral("Margins"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    top_margin = marginbox(Frame1, "top_margin");
    bottom_margin = marginbox(Frame1, "bottom_margin");
    left_margin = marginbox(Frame1, "left_margin");
    right_margin = marginbox(Frame1, "right_margin");
    auto *margins = new QGridLayout(Frame1);
    int row = 0;
    for (const auto &[caption, box] : {std::pair{"Top:", top_margin},
                                       {"Bottom:", bottom_margin},
                                       {"Left:", left_margin},
                                       {"Right:", right_margin}}) {
        auto *label = new QLabel(QLatin1StringView(caption), Frame1);
        label->setBuddy(box);
        margins->addWidget(label, row, 0);
        margins->addWidget(box, row++, 1);
    }

    ps = new QPlainTextEdit(this);
    ps->setObjectName(QStringLiteral("ps"));
    ps->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *pslabel = new QLabel(QStringLiteral("P.S."), this);
    pslabel->setBuddy(ps);

    Command1 = namedbutton(this, QStringLiteral("Command1"), QStringLiteral("&Load Letter"));
    Command2 = namedbutton(this, QStringLiteral("Command2"), QStringLiteral("&Print Letter"));
    Command4 = namedbutton(this, QStringLiteral("Command4"), QStringLiteral("E&xit"));
    connect(Command1, &QPushButton::clicked, this, &letter::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &letter::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &letter::Command4_Click);

    auto *psbox = new QVBoxLayout;
    psbox->addWidget(pslabel);
    psbox->addWidget(ps, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {Command1, Command2, Command4}) {
        b->setMinimumSize(pixelsfromtwips(1500), pixelsfromtwips(420));
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Frame1);
    bottom->addLayout(psbox, 1);
    bottom->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    // The template box takes three quarters of the height; the margins, the P.S. and the buttons
    // share the rest.
    layout->addWidget(rtf1, 3);
    layout->addLayout(bottom, 1);

    settaborder({rtf1, top_margin, bottom_margin, left_margin, right_margin, ps, Command1, Command2, Command4});
    load();
}

QString letter::openingtext()
{
    return QStringLiteral("No Letter Selected.  Click \"Load Letter\" to Select One.  Use WORD PROCESSOR to create "
                          "and edit letters.");
}

void letter::load()
{
    const Preferences &p = state().prefs;
    // The boxes start from the preference margins, trimmed. This window never writes what the
    // agent types back to the preferences.
    top_margin->setText(trimblanks(p.tmargin));
    bottom_margin->setText(trimblanks(p.bmargin));
    left_margin->setText(trimblanks(p.lmargin));
    right_margin->setText(trimblanks(p.rmargin));
    // Printing waits for a template. A printer missing at start-up does not keep it off: a job
    // reports its own failure, and a PDF file can be chosen as the printer.
    Command2->setEnabled(false);
    showopeningtext();
}

void letter::showopeningtext()
{
    // Arial 12 is merged over the whole document after the text is set, so the message shows in
    // that font whatever format settext leaves.
    rtf1->settext(openingtext());
    QTextCursor all(rtf1->document());
    all.select(QTextCursor::Document);
    QTextCharFormat arial;
    arial.setFontFamilies({QStringLiteral("Arial")});
    arial.setFontPointSize(12);
    all.mergeCharFormat(arial);
}

void letter::Command1_Click()
{
    // The pattern "*" as well: "*.*" alone would hide templates saved without an extension.
    const QString chosen =
        dialogs().openfile(this, QStringLiteral("Open"), lettersfolder(), QStringLiteral("All Files (*.* *)"));
    if (chosen.isEmpty())
        return;
    QString error;
    // On failure the box keeps what it showed, and Print Letter and the kept path stay as they
    // were.
    if (!loadtemplate(*rtf1, chosen, &error)) {
        errorbox(QStringLiteral("The letter %1 could not be loaded. %2").arg(chosen, error), this);
        return;
    }
    Command2->setEnabled(true);
    // printfor reads the template again from this path for every letter, not from the box.
    state().lettertemplate = chosen;
}

void letter::Command2_Click()
{
    // handoffletters sets lettermode to 2*kind for the shown record, or 2*kind-1 for the whole
    // list. Mode 4 gives kind (4+1)/2 = 2 and, being even, prints the shown prospect.
    const int mode = state().lettermode;
    // 1 and 2 the listings, 3 and 4 the prospects, 5 and 6 the sold customers.
    const int kind = (mode + 1) / 2;
    if (!customerlist(kind))
        return;
    // Checked once, before any letter, from the boxes as they stand now. An entry that is not a
    // number reads as 0 in margintwips.
    if (!marginsleaveroom(
            margintwips(left_margin->text(), top_margin->text(), right_margin->text(), bottom_margin->text()))) {
        errorbox(QLatin1StringView(nomarginroom), this);
        return;
    }
    if (mode % 2 == 1)
        printwholelist(kind);
    else
        printcurrent(kind);
}

void letter::Command4_Click()
{
    close();
}

void letter::printwholelist(int kind)
{
    if (!customersprintable(kind, this) || !confirmbox(QStringLiteral("Print Letters?"), this))
        return;
    // Every included record is gathered first, so the letters print after the read has finished.
    QList<QSqlRecord> customers;
    const bool read = readcustomers(
        kind,
        [&customers](const QSqlRecord &record) {
            if (includedinprinting(record))
                customers.append(record);
        },
        this);
    if (!read)
        return;
    for (const QSqlRecord &record : std::as_const(customers)) {
        // The first letter that fails ends the run. Its failure has already been reported, and the
        // customers after it get no letter.
        if (!printfor(record, kind))
            return;
    }
}

void letter::printcurrent(int kind)
{
    const std::optional<QSqlRecord> record = readshowncustomer(kind, this);
    if (!record)
        return;
    // Kind 2 is the prospects, per the mode rule; every other kind is called a customer in the
    // message.
    if (!includedinprinting(*record)) {
        messagebox(kind == 2 ? QStringLiteral("This Prospect has 'Include in Printing' set to False")
                             : QStringLiteral("This Customer has 'Include in Printing' set to False"),
                   this);
        return;
    }
    printfor(*record, kind);
}

void letter::printletter()
{
    // Uses the same kind rule as Command2_Click and prints the record the window shows, as it is
    // read.
    const int kind = (state().lettermode + 1) / 2;
    if (const std::optional<QSqlRecord> record = readshowncustomer(kind, this))
        printfor(*record, kind);
}

bool letter::printfor(const QSqlRecord &record, int kind)
{
    const QString path = state().lettertemplate;
    QString error;
    // After a print the box holds the last merged letter, so the template is read from its path
    // again before each merge.
    if (!loadtemplate(*rtf1, path, &error)) {
        errorbox(QStringLiteral("The letter %1 could not be loaded, so nothing more was printed. %2").arg(path, error),
                 this);
        return false;
    }
    // The merge works on the template's RTF source, not on its displayed text, with the P.S. as
    // the box holds it now.
    const QString merged = mergeletter(rtf1->textrtf(), record, windowtagorder(kind), ps->toPlainText());
    // The margins are read from the boxes again for every letter.
    const bool printed =
        printmerged(*rtf1, merged,
                    margintwips(left_margin->text(), top_margin->text(), right_margin->text(), bottom_margin->text()));
    // The box shows the template again, not the last letter.
    loadtemplate(*rtf1, path);
    // The reload's result is ignored; only the print result decides whether a whole-list run goes
    // on.
    return printed;
}

} // namespace keldo
