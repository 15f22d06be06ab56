/*
 * Builds the preferences window, fills it from the stored preferences, the feature captions and
 * four pick-list files, and writes those back. The constructor lays out every box and then calls
 * load. Save writes in a fixed order: pick lists first, then the preference row through
 * savepreferences, then the feature captions, and it stops at the first failure. Two pieces of
 * state link load and save. m_loaded is set only when load gets past reading the preferences, and
 * save refuses to run without it. m_unreadlists records the lists whose file existed but could not
 * be read.
 */
#include "office/preferenceswindow.h"

#include "core/storage/outsidefile.h"
#include "core/storage/password.h"
#include "core/storage/preferences.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowservices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace keldo {

namespace {

// The width is a fixed pixel width, 60 unless given. The object name matches the name of the field
// the box shows.
QLineEdit *newbox(QWidget *parent, const QString &name, int width = 60)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFixedWidth(width);
    return box;
}

// The label has no parent here; it takes the widget of the layout it ends up in.
QLabel *newlabel(const char *text)
{
    return new QLabel(QLatin1String(text));
}

// A row of labels and boxes in a frame.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    auto *layout = new QHBoxLayout;
    for (QWidget *w : widgets)
        layout->addWidget(w);
    // The trailing stretch keeps the widgets packed at the left instead of spread across the
    // frame.
    layout->addStretch();
    return layout;
}

} // namespace

preferences::preferences()
{
    // Closing destroys the window, so each opening builds and loads a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing this window must not end the application when it is the last one visible.
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("preferences"));
    fitonscreenwhenshown(this);
    setWindowTitle(QStringLiteral("Preferences"));

    // Birthday scheduling.
    auto *birthday = new QGroupBox(QStringLiteral("Automatic Birthday Message Scheduling"), this);
    auto *birthdaylayout = new QVBoxLayout(birthday);
    auto *group = new QButtonGroup(this);
    // The caption order is the stored value: button 0 is Never, 1 is Prompt Each Time, 2 is
    // Always. Load checks button p_bdayschedule, and save stores the index of the checked button.
    const char *const schedulecaptions[] = {"Never", "Prompt Each Time", "Always"};
    for (int i = 0; i < 3; ++i) {
        pref_bdayschedule[i] = new QRadioButton(QLatin1String(schedulecaptions[i]), birthday);
        pref_bdayschedule[i]->setObjectName(QStringLiteral("pref_bdayschedule_%1").arg(i));
        pref_bdayschedule[i]->setProperty("index", i);
        // The group id equals the index, and the group makes the three buttons mutually exclusive.
        group->addButton(pref_bdayschedule[i], i);
        birthdaylayout->addWidget(pref_bdayschedule[i]);
    }
    pref_bday = newbox(birthday, QStringLiteral("pref_bday"), 40);
    birthdaylayout->addLayout(row({newlabel("Schedule automatically for"), pref_bday, newlabel("years")}));

    // Password.
    auto *passwordframe = new QGroupBox(QStringLiteral("Password"), this);
    auto *passwordlayout = new QVBoxLayout(passwordframe);
    // This box holds only a new password to set. Load always empties it, and save leaves the
    // stored one alone while the box is blank.
    thepassword = newbox(passwordframe, QStringLiteral("thepassword"), 160);
    maskpassword(thepassword);
    passwordprotect = new QCheckBox(QStringLiteral("Password Protect?"), passwordframe);
    passwordprotect->setObjectName(QStringLiteral("passwordprotect"));
    passwordlayout->addWidget(thepassword);
    passwordlayout->addWidget(passwordprotect);

    auto *agent = new QGroupBox(QStringLiteral("Real Estate Agent Name"), this);
    auto *agentlayout = new QVBoxLayout(agent);
    salesperson1 = newbox(agent, QStringLiteral("salesperson1"), 220);
    agentlayout->addWidget(salesperson1);

    // Follow-up day counts.
    auto *followup = new QGroupBox(QStringLiteral("Follow Up Information"), this);
    auto *followuplayout = new QVBoxLayout(followup);
    // The four follow-up boxes hold day counts as text. Save stores them trimmed, with no numeric
    // check here.
    pref_expire = newbox(followup, QStringLiteral("pref_expire"), 40);
    pref_customer = newbox(followup, QStringLiteral("pref_customer"), 40);
    pref_prospect = newbox(followup, QStringLiteral("pref_prospect"), 40);
    pref_inmarket = newbox(followup, QStringLiteral("pref_inmarket"), 40);
    followuplayout->addWidget(newlabel("Notify about expiring Listings"));
    followuplayout->addLayout(row({pref_expire, newlabel("days in advance.")}));
    followuplayout->addWidget(newlabel("Notify Listings who haven't"));
    followuplayout->addLayout(row({newlabel("been contacted withinin "), pref_customer, newlabel("days.")}));
    followuplayout->addWidget(newlabel("Notify Prospects who haven't "));
    followuplayout->addLayout(row({newlabel("been contacted within"), pref_prospect, newlabel("days.")}));
    followuplayout->addWidget(newlabel("Notify Prospects will be in market"));
    followuplayout->addLayout(row({newlabel("within"), pref_inmarket, newlabel("days.")}));

    // Margins and label adjustment.
    auto *misc = new QGroupBox(QStringLiteral("Miscellaneous Stuff"), this);
    auto *misclayout = new QGridLayout(misc);
    pref_tmargin = newbox(misc, QStringLiteral("pref_tmargin"), 40);
    pref_bmargin = newbox(misc, QStringLiteral("pref_bmargin"), 40);
    pref_lmargin = newbox(misc, QStringLiteral("pref_lmargin"), 40);
    pref_rmargin = newbox(misc, QStringLiteral("pref_rmargin"), 40);
    pref_labeladjust = newbox(misc, QStringLiteral("pref_labeladjust"), 40);
    // Row 0 holds the heading across four columns; rows 1 and 2 hold the top/bottom and left/right
    // pairs. The Label Adjust caption spans three columns so that its box sits in column 3, under
    // the Bottom and Right boxes.
    misclayout->addWidget(newlabel("Margins"), 0, 0, 1, 4);
    misclayout->addWidget(newlabel("Top:"), 1, 0, Qt::AlignRight);
    misclayout->addWidget(pref_tmargin, 1, 1);
    misclayout->addWidget(newlabel("Bottom:"), 1, 2, Qt::AlignRight);
    misclayout->addWidget(pref_bmargin, 1, 3);
    misclayout->addWidget(newlabel("Left:"), 2, 0, Qt::AlignRight);
    misclayout->addWidget(pref_lmargin, 2, 1);
    misclayout->addWidget(newlabel("Right:"), 2, 2, Qt::AlignRight);
    misclayout->addWidget(pref_rmargin, 2, 3);
    misclayout->addWidget(newlabel("Label Adjust:"), 3, 0, 1, 3, Qt::AlignRight);
    misclayout->addWidget(pref_labeladjust, 3, 3);

    // Feature captions, two columns of eleven.
    auto *features = new QGroupBox(QStringLiteral("Features"), this);
    auto *featurelayout = new QGridLayout(features);
    for (int i = 0; i < featurecount; ++i) {
        feature[i] = newbox(features, QStringLiteral("feature_%1").arg(i), 130);
        feature[i]->setProperty("index", i);
        // Row i % 11 and column i / 11 fill the first column before the second. For example,
        // feature 13 lands in row 2 of column 1, and features 0 to 10 make up column 0.
        featurelayout->addWidget(feature[i], i % 11, i / 11);
    }

    // Pick lists.
    auto picklist = [this](const char *caption, const char *name) {
        auto *frame = new QGroupBox(QLatin1String(caption), this);
        auto *layout = new QVBoxLayout(frame);
        auto *box = new QPlainTextEdit(frame);
        box->setObjectName(QLatin1String(name));
        box->setMinimumSize(150, 130);
        layout->addWidget(box);
        return std::pair{frame, box};
    };
    // Each pick list is a frame holding a plain-text box with one item per line. The frames are
    // needed only for the layout below; only the boxes are kept as members.
    const auto [constructionframe, constructionbox] = picklist("Home Construction", "construction");
    const auto [basementframe, basementbox] = picklist("Basement Types", "basement");
    const auto [garageframe, garagebox] = picklist("Garage Types", "garage");
    const auto [sourceframe, sourcebox] = picklist("Customer Sources", "listingsource");
    construction = constructionbox;
    basement = basementbox;
    garage = garagebox;
    listingsource = sourcebox;

    Command1 = namedbutton(this, QStringLiteral("Command1"), QStringLiteral("&Save Preferences"));
    Command2 = namedbutton(this, QStringLiteral("Command2"), QStringLiteral("E&XIT"));

    // The window has three columns: birthday, follow-up and margins on the left; features,
    // password and agent in the middle. On the right is a 2×2 grid of pick lists, with the buttons
    // spanning both columns in row 2 and a stretch row 3 below them.
    auto *left = new QVBoxLayout;
    left->addWidget(birthday);
    left->addWidget(followup);
    left->addWidget(misc);
    left->addStretch();
    auto *middle = new QVBoxLayout;
    middle->addWidget(features);
    middle->addWidget(passwordframe);
    middle->addWidget(agent);
    middle->addStretch();
    auto *right = new QGridLayout;
    right->addWidget(constructionframe, 0, 0);
    right->addWidget(basementframe, 0, 1);
    right->addWidget(garageframe, 1, 0);
    right->addWidget(sourceframe, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    right->addLayout(buttons, 2, 0, 1, 2);
    right->setRowStretch(3, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(middle);
    layout->addLayout(right);

    // Only the nine number boxes select their text; the expiry box and the others keep the caret.
    selecttextonfocus(this, false);
    for (QLineEdit *box : {pref_bday, pref_customer, pref_prospect, pref_inmarket, pref_tmargin, pref_bmargin,
                           pref_lmargin, pref_rmargin, pref_labeladjust})
        selecttextonfocus(box);

    // Command1 saves and leaves the window open; Command2 saves and closes.
    connect(Command1, &QPushButton::clicked, this, &preferences::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &preferences::Command2_Click);

    // Load runs last, because it writes into every box made above.
    load();
}

void preferences::load()
{
    QString error;
    // On a read failure the reason is shown and m_loaded stays false. The boxes stay empty, and
    // save will not write them over the stored data.
    if (!loadpreferences(&error)) {
        errorbox(error, this);
        return;
    }
    const Preferences &p = state().prefs;
    // Only 0, 1 or 2 checks a button. Any other stored value leaves all three unchecked, and save
    // then keeps that value, because no button is checked.
    if (p.p_bdayschedule >= 0 && p.p_bdayschedule <= 2)
        pref_bdayschedule[p.p_bdayschedule]->setChecked(true);
    const std::pair<QLineEdit *, QString> values[] = {
        {pref_tmargin, p.tmargin},     {pref_lmargin, p.lmargin},         {pref_rmargin, p.rmargin},
        {pref_bmargin, p.bmargin},     {pref_labeladjust, p.labeladjust}, {pref_expire, p.p_expire},
        {pref_bday, p.p_bday},         {pref_customer, p.p_customer},     {pref_prospect, p.p_prospect},
        {pref_inmarket, p.p_inmarket}, {salesperson1, p.salespersonname}};
    // Every stored value is shown trimmed, so surrounding blanks in a stored value do not appear
    // in its box.
    for (const auto &[box, value] : values)
        box->setText(trimblanks(value));
    // The stored password is whatever hashpassword produced, so nothing of it is shown back.
    thepassword->clear();
    passwordprotect->setChecked(p.p_passwordprotect);

    // A missing pick-list file shows as an empty list; Save writes it anew. One that is there but
    // cannot be read is named.
    const std::pair<QPlainTextEdit *, const char *> lists[] = {{construction, constructionfile},
                                                               {basement, basementfile},
                                                               {garage, garagefile},
                                                               {listingsource, listingsourcefile}};
    // Cleared first so the list names only the files unread by this load.
    m_unreadlists.clear();
    for (const auto &[box, file] : lists) {
        const QString path = datafile(QLatin1String(file));
        QString readerror;
        QString text;
        // A missing file skips reading and yields an empty box. Blank items are dropped, and each
        // kept item gets a trailing newline. For example, "Brick", "  " and "Frame" give
        // "Brick\nFrame\n". Kept items are not trimmed.
        if (filekind(path) != FileKind::missing) {
            for (const QString &item : readpicklist(path, &readerror))
                if (!trimblanks(item).isEmpty())
                    text += item + u'\n';
        }
        box->setPlainText(text);
        // A read error does not stop the load. The box keeps what was read, is marked unread, the
        // error is shown, and the other lists still load.
        if (!readerror.isEmpty()) {
            m_unreadlists << box;
            errorbox(readerror, this);
        }
    }
    for (int i = 0; i < featurecount; ++i)
        feature[i]->setText(trimblanks(state().features.value(i)));
    // Reached whenever the preferences were read, even if a pick list failed.
    m_loaded = true;
}

bool preferences::save()
{
    // Without a successful load the boxes hold nothing real, so nothing is written.
    if (!m_loaded)
        return false;
    QString error;
    const std::pair<QPlainTextEdit *, const char *> lists[] = {{construction, constructionfile},
                                                               {basement, basementfile},
                                                               {garage, garagefile},
                                                               {listingsource, listingsourcefile}};
    for (const auto &[box, file] : lists) {
        // An unread list left blank is skipped so its file stays as it was. Once any item is
        // typed, the file is written over.
        if (m_unreadlists.contains(box) && box->toPlainText().trimmed().isEmpty())
            continue;
        // A failure stops the save here. The lists before it are already written; the preference
        // row and the captions are not touched.
        if (!writepicklist(datafile(QLatin1String(file)), box->toPlainText(), &error)) {
            errorbox(error, this);
            return false;
        }
    }

    Preferences &p = state().prefs;
    // A blank box keeps the old hash. A non-blank one is hashed from the text as typed,
    // surrounding spaces included.
    if (!trimblanks(thepassword->text()).isEmpty()) {
        const QString hashed = hashpassword(thepassword->text());
        // An empty hash is treated as a failure, and the preference row is not saved.
        if (hashed.isEmpty()) {
            errorbox(QStringLiteral("The new password could not be stored."), this);
            return false;
        }
        p.p_password = hashed;
    }
    // These fields change the shared Preferences in memory before savepreferences runs. After a
    // failed write they still hold the new values.
    p.p_passwordprotect = passwordprotect->isChecked();
    p.tmargin = trimblanks(pref_tmargin->text());
    p.bmargin = trimblanks(pref_bmargin->text());
    p.lmargin = trimblanks(pref_lmargin->text());
    p.rmargin = trimblanks(pref_rmargin->text());
    p.labeladjust = trimblanks(pref_labeladjust->text());
    p.p_expire = trimblanks(pref_expire->text());
    p.p_bday = trimblanks(pref_bday->text());
    p.p_customer = trimblanks(pref_customer->text());
    p.p_prospect = trimblanks(pref_prospect->text());
    p.p_inmarket = trimblanks(pref_inmarket->text());
    p.salespersonname = trimblanks(salesperson1->text());
    // When no button is checked, p_bdayschedule keeps its earlier value.
    for (int i = 0; i < 3; ++i)
        if (pref_bdayschedule[i]->isChecked())
            p.p_bdayschedule = i;
    if (!savepreferences(&error)) {
        errorbox(error, this);
        return false;
    }

    QStringList captions;
    // Captions are written in box order, one per feature box.
    for (QLineEdit *box : feature)
        captions << trimblanks(box->text());
    if (!writefeatures(datafile(QLatin1String(featuresfile)), captions, &error)) {
        errorbox(error, this);
        return false;
    }
    return true;
}

void preferences::Command1_Click()
{
    // A failure was already shown by save, and this window stays open either way.
    save();
}

// Without the !m_loaded case, a window whose preferences failed to read could never be closed with
// this button.
void preferences::Command2_Click()
{
    // A failed save keeps the window open, so nothing typed is lost.
    if (save() || !m_loaded)
        close();
}

void preferences::closeEvent(QCloseEvent *event)
{
    // Every close is accepted, saved or not; closing from the title bar does not save.
    event->accept();
    bringmainwindowforward();
}

void showpreferences()
{
    // Raising and activating bring the window to the front even when it is already open.
    preferences &window = form<preferences>();
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace keldo
