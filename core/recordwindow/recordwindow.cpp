#include "core/recordwindow/recordwindow.h"

#include "core/storage/clock.h"
#include "core/storage/contactstamps.h"
#include "core/storage/outsidefile.h"
#include "core/storage/textrules.h"
#include "core/ui/choosedate.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowservices.h"
#include "core/ui/zipcode.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace keldo {

namespace {
// Loads inside a RecordWindow::DeferredGrid.
int deferredgrids = 0;
} // namespace

int GridRow::position(const QString &field) const
{
    for (const auto &[name, at] : positions_) {
        if (name == field)
            return at;
    }
    // Field names are found regardless of case, as in a record.
    const QStringList &names = rows_->names();
    int at = -1;
    for (int i = 0; i < names.size() && at < 0; ++i) {
        if (names.at(i).compare(field, Qt::CaseInsensitive) == 0)
            at = i;
    }
    positions_.emplace_back(field, at);
    return at;
}

QVariant GridRow::value(const QString &field) const
{
    const int at = position(field);
    return at < 0 ? QVariant() : rows_->value(row_, at);
}

QString GridRow::text(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : trimblanks(v.toString());
}

QString GridRow::date(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : datetext(fromisodate(v.toString()));
}

GridColumn namecolumn()
{
    return {QStringLiteral("Name"), 3000, [](const GridRow &r) {
                return gridname(r.text(QStringLiteral("first")), r.text(QStringLiteral("last")),
                                r.text(QStringLiteral("co_first")), r.text(QStringLiteral("co_last")));
            }};
}

std::vector<PickList> housepicklists(const QString &sourcebox)
{
    return {
        {QStringLiteral("construction"), QString::fromLatin1(constructionfile), {}},
        {QStringLiteral("basement"), QString::fromLatin1(basementfile), {}},
        {sourcebox, QString::fromLatin1(listingsourcefile), {}},
        {QStringLiteral("garage"), QString::fromLatin1(garagefile), {}},
    };
}

std::vector<DateCheck> customerdatechecks(const DateCheck &recorddate, std::initializer_list<DateCheck> others)
{
    std::vector<DateCheck> checks{
        recorddate,
        {QStringLiteral("birthday"), false, QStringLiteral("Invalid Buyer Birthday")},
        {QStringLiteral("co_birthday"), false, QStringLiteral("Invalid Co-Buyer Birthday")},
    };
    checks.insert(checks.end(), others);
    checks.push_back({QStringLiteral("datelastcontact"), true, QStringLiteral("Invalid Date Last Contact")});
    checks.push_back({QStringLiteral("datenextcontact"), false, QStringLiteral("Invalid Date Next Contact")});
    return checks;
}

QStringList names(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names)
        out << QString::fromLatin1(name);
    return out;
}

QString gridname(const QString &first, const QString &last, const QString &cofirst, const QString &colast)
{
    if (last == colast)
        return first + QStringLiteral(" & ") + cofirst + u' ' + last;
    if (!colast.isEmpty())
        return first + u' ' + last + QStringLiteral(" & ") + cofirst + u' ' + colast;
    return first + u' ' + last;
}

RecordWindow::RecordWindow(RecordSetup setup, QWidget *parent) : QMainWindow(parent), setup_(std::move(setup))
{
    setObjectName(setup_.name);
    setWindowTitle(setup_.designcaption);
    buildmenus();
    buildframes();
    connect(&contactstamps(), &ContactStamps::stamped, this, &RecordWindow::takecontactstamp);
    // A large record window on a small screen would otherwise open with its buttons below the edge;
    // its record view scrolls instead.
    fitonscreenwhenshown(this);
}

RecordWindow::~RecordWindow() = default;

// ---------------------------------------------------------------------------------------------------
// Building

void RecordWindow::buildmenus()
{
    for (const MenuSetup &m : setup_.menus) {
        QMenu *menu = menuBar()->addMenu(m.caption);
        menu->setObjectName(m.name);
        menu->menuAction()->setObjectName(m.name);
        controls_.insert(m.name, menu);
        for (const MenuItem &item : m.items) {
            QAction *action = menu->addAction(item.caption);
            action->setObjectName(item.name);
        }
    }
}

void RecordWindow::wirecommands()
{
    wire(setup_.newitem, [this] { newrecord(); });
    wire(setup_.saveitem, [this] { saverecordmenu(); });
    wire(setup_.deleteitem, [this] { deleterecord(); });
    wire(setup_.exititem, [this] { exitmenu(); });
    wire(setup_.exitbutton, [this] { exitbutton(); });
    wire(setup_.closebutton, [this] { closerecord(); });
    const Move moves[4] = {Move::First, Move::Previous, Move::Next, Move::Last};
    for (int i = 0; i < 4; ++i)
        wire(setup_.navbuttons[i], [this, move = moves[i]] { navigate(move); });
    for (const DateButton &date : setup_.datebuttons)
        wire(date.button, [this, box = date.box] { datebutton(box); });
    wire(setup_.stampbutton, [this] { contactstamp(); });
    wire(setup_.searchbutton, [this] { quicksearch(); });
    for (const QString &name : {QStringLiteral("sname"), QStringLiteral("scity")}) {
        if (setup_.quicksearchkey == QKeyCombination(Qt::Key_Return))
            wire(name, [this] { quicksearch(); });
        else
            control(name)->installEventFilter(this);
    }
}

void RecordWindow::wire(const QString &name, std::function<void()> command)
{
    if (name.isEmpty())
        return;
    if (QAction *a = action(name))
        connect(a, &QAction::triggered, this, command);
    else if (auto *b = qobject_cast<QPushButton *>(control(name)))
        connect(b, &QPushButton::clicked, this, command);
    else if (auto *line = qobject_cast<QLineEdit *>(control(name)))
        connect(line, &QLineEdit::returnPressed, this, command);
}

void RecordWindow::buildframes()
{
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);

    // The grid frame lies over the record view in the same place; hiding it uncovers the boxes.
    auto *place = new QGridLayout;
    recordframe_ = group(setup_.recordframe, setup_.recordcaption);
    // Scroll bars only where the window is smaller than the record view (a small screen).
    auto *recordscroll = new QScrollArea(central);
    recordscroll->setObjectName(QStringLiteral("recordscroll"));
    recordscroll->setFrameShape(QFrame::NoFrame);
    recordscroll->setFocusPolicy(Qt::NoFocus);
    recordscroll->setWidgetResizable(true);
    recordscroll->setWidget(recordframe_);
    f_customerlist_ = group(QStringLiteral("f_customerlist"), setup_.listcaption);
    f_customerlist_->setAutoFillBackground(true);
    grid1_ = new FlexGrid(f_customerlist_);
    grid1_->setObjectName(QStringLiteral("grid1"));
    grid1_->setcols(static_cast<int>(setup_.columns.size()) + 1);
    grid1_->clearbody();
    auto *listlayout = new QVBoxLayout(f_customerlist_);
    listlayout->addWidget(grid1_);
    place->addWidget(recordscroll, 0, 0);
    place->addWidget(f_customerlist_, 0, 0);
    f_customerlist_->raise();
    outer->addLayout(place, 1);
    connect(grid1_, &FlexGrid::click, this, [this] { gridclick(); });

    bottomrow_ = new QHBoxLayout;
    Frame10_ = group(QStringLiteral("Frame10"), QStringLiteral("Quick Search"));
    auto *search = new QHBoxLayout(Frame10_);
    search->addWidget(new QLabel(QStringLiteral("Name:"), Frame10_));
    auto *sname = new QLineEdit(Frame10_);
    sname->setObjectName(QStringLiteral("sname"));
    search->addWidget(sname);
    search->addWidget(new QLabel(QStringLiteral("City:"), Frame10_));
    auto *scity = new QLineEdit(Frame10_);
    scity->setObjectName(QStringLiteral("scity"));
    search->addWidget(scity);
    search->addWidget(makebutton(setup_.searchbutton, QStringLiteral("Search")));
    controls_.insert(QStringLiteral("sname"), sname);
    controls_.insert(QStringLiteral("scity"), scity);
    selecttextonfocus(sname, false);
    selecttextonfocus(scity, false);
    bottomrow_->addWidget(Frame10_);
    bottomrow_->addStretch(1);
    QPushButton *exit = makebutton(setup_.exitbutton, setup_.exitcaption);
    exit->setMinimumWidth(110);
    bottomrow_->addWidget(exit, 0, Qt::AlignBottom);
    outer->addLayout(bottomrow_);

    // The Close and navigation buttons, hidden until record mode; the window places them.
    QPushButton *close = makebutton(setup_.closebutton, setup_.closecaption);
    close->hide();
    const char *const navcaptions[4] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i)
        makebutton(setup_.navbuttons[i], QString::fromLatin1(navcaptions[i]))->hide();

    setCentralWidget(central);
}

void RecordWindow::registerbox(QWidget *box, const QString &name)
{
    box->setObjectName(name);
    boxes_.insert(name, box);
    controls_.insert(name, box);
    selecttextonfocus(box, setup_.selectonfocus.contains(name));
}

QLineEdit *RecordWindow::textbox(const QString &name, int width)
{
    auto *box = new QLineEdit(this);
    if (width > 0)
        box->setFixedWidth(width);
    registerbox(box, name);
    return box;
}

int RecordWindow::datewidth() const
{
    const QFontMetrics metrics = fontMetrics();
    int text = 0;
    for (const QString &longest : {QStringLiteral("September 30, 0000"), QStringLiteral("00/00/0000 00:00 MM")})
        text = std::max(text, metrics.horizontalAdvance(longest));
    // A line edit keeps a margin of 2 pixels on each side of its text and room for the cursor after
    // it; the style adds its frame.
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.state |= QStyle::State_Sunken;
    const QSize contents(text + 2 * 2 + 2, metrics.height());
    return style()->sizeFromContents(QStyle::CT_LineEdit, &frame, contents, this).width();
}

QComboBox *RecordWindow::dropdown(const QString &name, int width)
{
    auto *box = new QComboBox(this);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    if (width > 0)
        box->setFixedWidth(width);
    registerbox(box, name);
    box->setEditText(QString());
    return box;
}

QPlainTextEdit *RecordWindow::memo(const QString &name)
{
    auto *box = new QPlainTextEdit(this);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    registerbox(box, name);
    return box;
}

QCheckBox *RecordWindow::checkbox(const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    registerbox(box, name);
    return box;
}

QLabel *RecordWindow::fieldlabel(const QString &name)
{
    auto *label = new QLabel(this);
    registerbox(label, name);
    return label;
}

QPushButton *RecordWindow::makebutton(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    controls_.insert(name, b);
    return b;
}

QPushButton *RecordWindow::smalldatebutton(const QString &name)
{
    QPushButton *b = makebutton(name, QStringLiteral("D"));
    const int side = b->fontMetrics().height() + 8;
    b->setFixedSize(side, side);
    return b;
}

QGroupBox *RecordWindow::group(const QString &name, const QString &caption)
{
    auto *g = new QGroupBox(caption, this);
    g->setObjectName(name);
    controls_.insert(name, g);
    return g;
}

QGridLayout *RecordWindow::formlayout(QGroupBox *group)
{
    auto *grid = new QGridLayout(group);
    // Tight enough that the largest record view fits a 1024x768 screen without scrolling.
    grid->setContentsMargins(9, 4, 9, 4);
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(1, 1);
    return grid;
}

void RecordWindow::addformrow(QGridLayout *form, const QString &caption, std::initializer_list<QWidget *> widgets)
{
    const int r = form->rowCount();
    form->addWidget(new QLabel(caption, this), r, 0);
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    for (QWidget *w : widgets) {
        if (w)
            line->addWidget(w);
        else
            line->addStretch(1);
    }
    form->addLayout(line, r, 1);
}

void RecordWindow::addcustomerrows(QGridLayout *form)
{
    const int narrow = fontMetrics().horizontalAdvance(QStringLiteral("MMMM"));
    addformrow(
        form, QStringLiteral("Name:"),
        {textbox(QStringLiteral("first")), textbox(QStringLiteral("middle"), narrow), textbox(QStringLiteral("last"))});
    addformrow(form, QStringLiteral("Co-Name:"),
               {textbox(QStringLiteral("co_first")), textbox(QStringLiteral("co_middle"), narrow),
                textbox(QStringLiteral("co_last"))});
    addformrow(form, QStringLiteral("Business Name:"), {textbox(QStringLiteral("businessname"))});
    addformrow(form, QStringLiteral("Address:"), {textbox(QStringLiteral("address"))});
    addformrow(form, QStringLiteral("City State Zip:"),
               {textbox(QStringLiteral("city")), textbox(QStringLiteral("state"), narrow),
                textbox(QStringLiteral("zip"), narrow * 2)});
    addformrow(form, QStringLiteral("Home Phone:"), {textbox(QStringLiteral("homephone"))});
    addformrow(form, QStringLiteral("Work Phone:"), {textbox(QStringLiteral("workphone"))});
    addformrow(form, QStringLiteral("Cell Phone:"), {textbox(QStringLiteral("cellphone"))});
    addformrow(form, QStringLiteral("Fax:"), {textbox(QStringLiteral("fax"))});
    addformrow(form, QStringLiteral("Employer:"), {textbox(QStringLiteral("employer"))});
    addformrow(
        form, QStringLiteral("Birthday:"),
        {textbox(QStringLiteral("birthday"), datewidth()), smalldatebutton(QStringLiteral("Command36")), nullptr});
    addformrow(
        form, QStringLiteral("Co-Birthday:"),
        {textbox(QStringLiteral("co_birthday"), datewidth()), smalldatebutton(QStringLiteral("Command37")), nullptr});
    addformrow(form, QStringLiteral("Email:"), {textbox(QStringLiteral("email"))});
}

QGroupBox *RecordWindow::notesgroup(const QString &name)
{
    QGroupBox *notes = group(name, QStringLiteral("Notes"));
    auto *layout = new QVBoxLayout(notes);
    layout->setContentsMargins(9, 4, 9, 4);
    layout->addWidget(memo(QStringLiteral("notes")));
    QLineEdit *id = textbox(QStringLiteral("id"));
    id->hide();
    layout->addWidget(id);
    return notes;
}

QHBoxLayout *RecordWindow::recordbuttonrow()
{
    auto *row = new QHBoxLayout;
    QPushButton *close = button(setup_.closebutton);
    close->setMinimumWidth(130);
    row->addWidget(close);
    row->addSpacing(24);
    for (const QString &name : setup_.navbuttons) {
        QPushButton *nav = button(name);
        nav->setFixedWidth(44);
        row->addWidget(nav);
    }
    row->addStretch(1);
    return row;
}

QStringList RecordWindow::withdatebuttons(const QStringList &boxes) const
{
    QStringList order;
    for (const QString &name : boxes) {
        order << name;
        for (const DateButton &button : setup_.datebuttons) {
            if (button.box == name)
                order << button.button;
        }
        if (!setup_.stampbutton.isEmpty() && name == setup_.stampbox)
            order << setup_.stampbutton;
    }
    return order;
}

void RecordWindow::settaborder(const QStringList &names)
{
    QList<QWidget *> widgets;
    for (const QString &name : names)
        widgets.append(control(name));
    keldo::settaborder(widgets);
}

QAction *RecordWindow::action(const QString &name) const
{
    for (QAction *a : findChildren<QAction *>(name))
        return a;
    return nullptr;
}

QMenu *RecordWindow::menu(const QString &name) const
{
    return qobject_cast<QMenu *>(controls_.value(name));
}

QPushButton *RecordWindow::button(const QString &name) const
{
    return qobject_cast<QPushButton *>(controls_.value(name));
}

QWidget *RecordWindow::control(const QString &name) const
{
    return controls_.value(name);
}

bool RecordWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && (watched == control(QStringLiteral("sname")) || watched == control(QStringLiteral("scity")))
        && static_cast<QKeyEvent *>(event)->keyCombination() == setup_.quicksearchkey) {
        quicksearch();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------
// Load and leaving

void RecordWindow::load()
{
    // The boxes exist now: commands are wired once, by the names the setup gives.
    wirecommands();
    showgridbuttons();
    createlists();
    // The design's blank row stands for the one cleargrid leaves.
    if (deferredgrids > 0) {
        list().setpending();
        return;
    }
    if (state().*(kind().firstload))
        view() = setup_.defaultview;
    takefirstload();
    if (!rereadview(false))
        gridunread();
}

RecordWindow::DeferredGrid::DeferredGrid()
{
    ++deferredgrids;
}

RecordWindow::DeferredGrid::~DeferredGrid()
{
    --deferredgrids;
}

void RecordWindow::showmainwindow()
{
    bringmainwindowforward();
}

void RecordWindow::exitbutton()
{
    unload(true);
}

void RecordWindow::exitmenu()
{
    hide();
    showmainwindow();
}

void RecordWindow::unload(bool forward)
{
    if (unloaded_)
        return;
    unloaded_ = true;
    forgetnewrecord();
    // Detached at once, so the next use loads a fresh window; deleted once the event that unloaded
    // it has been handled.
    forgetform(this);
    hide();
    deleteLater();
    if (forward)
        showmainwindow();
}

void RecordWindow::closeEvent(QCloseEvent *event)
{
    // Closing by the title bar unloads the window; the boxes are not saved.
    event->accept();
    unload(setup_.closeboxforward);
}

// ---------------------------------------------------------------------------------------------------
// Modes

void RecordWindow::setmode(bool grid)
{
    auto set = [this](const QString &name, bool on) {
        if (QWidget *w = control(name); w && !qobject_cast<QMenu *>(w)) {
            w->setVisible(on);
            return;
        }
        // Menus and menu items are greyed, not hidden, so the menu bar keeps its shape.
        if (QMenu *m = menu(name))
            m->menuAction()->setEnabled(on);
        else if (QAction *a = action(name))
            a->setEnabled(on);
    };
    for (const QString &name : setup_.gridmode)
        set(name, grid);
    for (const QString &name : setup_.recordmode)
        set(name, !grid);
}

void RecordWindow::showgridbuttons()
{
    setmode(true);
}

void RecordWindow::showformbuttons()
{
    setmode(false);
}

bool RecordWindow::gridmode() const
{
    return !f_customerlist_->isHidden();
}

// ---------------------------------------------------------------------------------------------------
// The record view

void RecordWindow::clearform()
{
    for (const QString &name : setup_.clearorder)
        setboxtext(box(name), QString());
    afterclearform();
}

QVariantMap RecordWindow::formtorec() const
{
    QVariantMap values;
    for (const FieldBinding &binding : setup_.fields)
        values.insert(binding.field, takevalue(binding, boxtext(fieldbox(binding))));
    return values;
}

bool RecordWindow::rectoform()
{
    const ShownList &l = list();
    if (l.bof() || l.eof())
        return false;
    QString error;
    const QSqlRecord record = l.record(&error);
    if (!error.isEmpty()) {
        sayunread(error);
        return false;
    }
    if (record.isEmpty()) {
        messagebox(kind().notfound, this);
        return false;
    }
    rectoform(record);
    return true;
}

void RecordWindow::rectoform(const QSqlRecord &record)
{
    clearform();
    for (const FieldBinding &binding : setup_.fields)
        setboxtext(fieldbox(binding), showvalue(binding, record.value(binding.field)));
    afterrectoform();
    keepshown();
}

bool RecordWindow::readsasdate(const QString &box, const QString &text) const
{
    // A box is checked by the rule its save stores it by, so that what passes is what is stored.
    for (const FieldBinding &binding : setup_.fields) {
        if (setup_.fieldboxes.value(binding.field, binding.field) == box)
            return keldo::readsasdate(binding, text);
    }
    return isdate(text);
}

bool RecordWindow::validate()
{
    for (const DateCheck &check : setup_.checks) {
        const QString value = text(check.box);
        const bool fails = (check.required || !trimblanks(value).isEmpty()) && !readsasdate(check.box, value);
        if (fails) {
            errorbox(check.message, this);
            return false;
        }
    }
    return true;
}

QWidget *RecordWindow::fieldbox(const FieldBinding &binding) const
{
    return box(setup_.fieldboxes.value(binding.field, binding.field));
}

QString RecordWindow::idtext(qint64 id) const
{
    for (const FieldBinding &binding : setup_.fields) {
        if (binding.field == QLatin1String("id"))
            return showvalue(binding, id);
    }
    return QString::number(id);
}

QStringList RecordWindow::fieldtexts() const
{
    QStringList texts;
    for (const FieldBinding &binding : setup_.fields)
        texts << boxtext(fieldbox(binding));
    return texts;
}

bool RecordWindow::edited() const
{
    // Compared as the boxes read, not as stored: a date that fails its check is an edit too.
    return fieldtexts() != shown_;
}

qlonglong RecordWindow::shownid() const
{
    const qint64 id = readwholenumber(trimblanks(text(QStringLiteral("id"))));
    return id > 0 ? id : 0;
}

// ---------------------------------------------------------------------------------------------------
// The grid

namespace {

// The rows of a fill, turned into cell texts only when the grid shows or asks for them.
class StoredGrid : public GridRowSource {
public:
    StoredGrid(StoredRows &&rows, std::vector<GridColumn> columns)
        : rows_(std::move(rows)), columns_(std::move(columns)), reader_(rows_)
    {
    }
    int count() const override { return rows_.count(); }
    QString cell(int index, int col) const override
    {
        reader_.setrow(index);
        if (col == 0)
            return reader_.text(QStringLiteral("id"));
        if (col < 1 || col > static_cast<int>(columns_.size()))
            return QString();
        // A tab inside a stored text would split the cell when the row is joined.
        return columns_[col - 1].cell(reader_).replace(u'\t', u' ');
    }

private:
    StoredRows rows_;
    std::vector<GridColumn> columns_;
    mutable GridRow reader_;
};

} // namespace

bool RecordWindow::readview(const View &newview, bool clearfirst, QString *reason)
{
    StoredRows rows;
    QString error;
    // A read that gives no row leaves the list as it was.
    list().open(database(), newview, &error, &rows, setup_.gridfields);
    if (noneread(rows, error)) {
        if (reason)
            *reason = error;
        return false;
    }
    view() = newview;
    if (clearfirst)
        cleargrid();
    showread(std::move(rows));
    return true;
}

bool RecordWindow::noneread(const StoredRows &rows, const QString &reason)
{
    if (rows.complete() || rows.count() > 0)
        return false;
    sayunread(reason);
    return true;
}

bool RecordWindow::rereadview(bool clearfirst)
{
    QString reason;
    if (readview(view(), clearfirst, &reason))
        return true;
    // The list may still be an earlier read's, or an earlier opening's: it is not the view.
    list().setunread(reason);
    return false;
}

void RecordWindow::showread(StoredRows &&rows)
{
    creategrid(std::move(rows));
    if (!viewread().iswhole())
        errorbox(viewread().failure(database(), kind().records), this);
}

void RecordWindow::sayunread(const QString &reason)
{
    errorbox(readfailure(database(), kind().records, reason), this);
}

void RecordWindow::showrows(StoredRows &&rows)
{
    // A window loaded for its caller's view shows the first load's caption with it, before the
    // window's own hooks set theirs (a window that loaded its own view has taken it already).
    takefirstload();
    // Running totals see every record of the view, though cells are made only for the rows shown.
    beforegridrows();
    GridRow reader(rows);
    for (int row = 0; row < rows.count(); ++row) {
        reader.setrow(row);
        gridrow(reader);
    }
    aftergridrows(rows.complete());
    fillgrid(std::move(rows));
}

void RecordWindow::fillgrid(StoredRows &&rows)
{
    FlexGrid &g = *grid1_;
    const int cols = static_cast<int>(setup_.columns.size()) + 1;
    g.setcols(cols);
    for (int c = 0; c < cols; ++c)
        g.setcolalignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    g.setcolwidth(0, 1);
    g.setrow(0);
    for (int c = 1; c < cols; ++c) {
        const GridColumn &column = setup_.columns[c - 1];
        g.setcolwidth(c, column.width);
        g.setcol(c);
        g.settext(column.header);
    }
    g.setcol(0);
    if (rows.count() > 0) {
        auto source = std::make_shared<StoredGrid>(std::move(rows), setup_.columns);
        widencolumns(*source);
        g.appendrows(std::move(source));
        g.removeitem(1);
    }
    // The first record counts as selected, so a caller that rebuilt a one-record view can open it.
    if (g.rows() > 1 && !g.textmatrix(1, 0).isEmpty())
        g.setrow(1);
    list().moveto(list().count());
    aftercreategrid();
}

void RecordWindow::widencolumns(const GridRowSource &rows)
{
    // Cells of digits and signs are as wide as their characters' advances, so the widest is found by
    // adding those up, without laying out every cell of a large view.
    const QFontMetrics metrics = grid1_->fontMetrics();
    std::array<int, 128> advances{};
    const auto estimate = [&](const QString &text) {
        int width = 0;
        for (const QChar ch : text) {
            const char16_t code = ch.unicode();
            if (code >= advances.size())
                width += metrics.horizontalAdvance(ch);
            else if (advances[code] > 0)
                width += advances[code];
            else
                width += advances[code] = std::max(1, metrics.horizontalAdvance(ch));
        }
        return width;
    };
    for (int c = 1; c <= static_cast<int>(setup_.columns.size()); ++c) {
        const GridColumn &column = setup_.columns[c - 1];
        if (column.widensupto.isEmpty())
            continue;
        const int limit = grid1_->cellwidth(column.widensupto);
        if (limit <= column.width)
            continue;
        const int enough = estimate(column.widensupto);
        QString widest;
        int widestestimate = -1;
        for (int row = 0; row < rows.count() && widestestimate < enough; ++row) {
            const QString text = rows.cell(row, c);
            if (const int w = estimate(text); w > widestestimate) {
                widest = text;
                widestestimate = w;
            }
        }
        grid1_->setcolwidth(c, std::clamp(grid1_->cellwidth(widest), column.width, limit));
    }
}

void RecordWindow::creategrid(const QString &mode)
{
    Q_UNUSED(mode);
    // A view not read is run afresh: the list may be another read's.
    if (!viewread().wasread()) {
        if (!rereadview(false))
            gridunread();
        return;
    }
    if (!list().isopen()) {
        showrows(StoredRows());
        return;
    }
    // Read into a copy: a list that cannot be read is kept as it was.
    RecordList read = list().list();
    StoredRows rows;
    QString error;
    read.requery(&error, &rows);
    if (noneread(rows, error)) {
        list().setunread(error);
        gridunread();
        return;
    }
    list().setread(std::move(read), ViewRead::of(rows, error));
    showread(std::move(rows));
}

void RecordWindow::creategrid(StoredRows &&rows)
{
    showrows(std::move(rows));
}

void RecordWindow::cleargrid()
{
    grid1_->clearbody();
    aftercleargrid();
}

void RecordWindow::gobacktogrid()
{
    f_customerlist_->show();
    rereadview(true);
}

bool RecordWindow::showview(const View &newview, const QString &nonetext)
{
    const View previous = view();
    if (!setview(newview))
        return false;
    if (list().count() > 0)
        return true;
    messagebox(nonetext, this);
    setview(previous);
    return false;
}

bool RecordWindow::setview(const View &newview, const QString &caption)
{
    if (!readview(newview, true))
        return false;
    if (!caption.isEmpty())
        setWindowTitle(caption);
    return true;
}

void RecordWindow::takefirstload()
{
    bool &firstload = state().*(kind().firstload);
    if (!firstload)
        return;
    firstload = false;
    if (!setup_.defaultcaption.isEmpty())
        setWindowTitle(setup_.defaultcaption);
}

bool RecordWindow::showdefaultview()
{
    return setview(setup_.defaultview, setup_.defaultcaption);
}

void RecordWindow::createlists()
{
    QStringList reported;
    for (const PickList &pick : setup_.picklists) {
        auto *combo = qobject_cast<QComboBox *>(box(pick.box));
        if (!combo)
            continue;
        combo->addItems(pick.file.isEmpty() ? pick.items : picklistitems(datafile(pick.file), reported));
        combo->setEditText(QString());
    }
}

QStringList RecordWindow::picklistitems(const QString &path, QStringList &reported)
{
    // A missing file leaves the list empty without a word; one that is there but cannot be read (a
    // folder, a pipe, too large) is named once. Either way the box still takes typed text.
    if (filekind(path) == FileKind::missing)
        return {};
    QString error;
    const QStringList items = readpicklist(path, &error);
    if (!error.isEmpty() && !reported.contains(path)) {
        reported << path;
        errorbox(error, this);
    }
    return items;
}

void RecordWindow::gridclick()
{
    openselectedrow();
}

bool RecordWindow::openselectedrow()
{
    FlexGrid &g = *grid1_;
    g.setrow(g.rowsel());
    g.setcol(0);
    const double id = readnumber(g.text());
    if (id == 0)
        return false;
    ShownList &l = list();
    l.movefirst();
    while (!l.eof() && l.key().toDouble() != id)
        l.movenext();
    // A record that cannot be read never opens as an empty form, which Close would write back.
    if (l.eof() || !rectoform())
        return false;
    showformbuttons();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// New, Save, Delete, Close

RecordWindow::Saved RecordWindow::save()
{
    if (!validate())
        return Saved::invalid;
    // Written by the id on screen, never by the list's current row, which other windows move.
    QString error;
    if (!store().write(shownid(), formtorec(), &error)) {
        if (!error.isEmpty()) {
            errorbox(writefailure(database(), QStringLiteral("save the ") + kind().noun.toLower(), error), this);
            return Saved::failed;
        }
        errorbox(kind().notfound, this);
        return Saved::gone;
    }
    list().refresh();
    keepshown();
    return Saved::written;
}

bool RecordWindow::saverecord()
{
    return save() == Saved::written;
}

void RecordWindow::saverecordmenu()
{
    if (saverecord() && !setup_.savedmessage.isEmpty())
        messagebox(setup_.savedmessage, this);
}

bool RecordWindow::isnewrecordshown() const
{
    const bool *flag = kind().newrecord ? &(state().*(kind().newrecord)) : nullptr;
    return flag && *flag && newrecordid_.isValid() && newrecordid_.toLongLong() == shownid();
}

RecordWindow::Shows RecordWindow::shows() const
{
    if (gridmode())
        return Shows::list;
    return isnewrecordshown() ? Shows::newrecord : Shows::record;
}

RecordWindow *RecordWindow::loaded(int kind)
{
    for (const auto &[type, window] : state().windows) {
        if (auto *records = qobject_cast<RecordWindow *>(window.data()); records && records->setup_.kind == kind)
            return records;
    }
    return nullptr;
}

void RecordWindow::forgetnewrecord()
{
    if (kind().newrecord && newrecordid_.isValid())
        state().*(kind().newrecord) = false;
    newrecordid_ = QVariant();
}

void RecordWindow::newrecord()
{
    QString error;
    const RecordStore records = store();
    // Told whole: which file could not be read or saved, and why.
    const std::optional<qint32> id = records.takeid(&error);
    if (!id) {
        errorbox(error, this);
        return;
    }
    showformbuttons();
    for (const QString &name : setup_.navbuttons)
        button(name)->hide();
    if (kind().newrecord) {
        state().*(kind().newrecord) = true;
        newrecordid_ = static_cast<qlonglong>(*id);
    }
    clearform();
    settext(QStringLiteral("id"), idtext(*id));
    const QString today = datetext(clock::today());
    for (const QString &name : setup_.newtoday)
        settext(name, today);
    if (!setup_.newchecked.isEmpty())
        settext(setup_.newchecked, QStringLiteral("1"));
    afternewdefaults();
    if (setup_.validateonnew)
        validate();
    QVariantMap values = formtorec();
    if (setup_.newflag >= 0)
        values.insert(QStringLiteral("Flag"), setup_.newflag);
    if (!records.create(values, &error)) {
        // Back to the grid as it was, not read again: a file held would be told twice.
        forgetnewrecord();
        errorbox(writefailure(database(), QStringLiteral("store the new ") + kind().noun.toLower(), error), this);
        showgridbuttons();
        return;
    }
    keepshown();
    // The list holds the new record alone; the view stays, for the return to the grid and for the
    // printouts of the view, which read it again while the list holds other records.
    RecordList created;
    if (created.open(database(), records.newrecordview(*id), QStringLiteral("id"), &error))
        list().setotherrecords(std::move(created));
    else
        sayunread(error);
}

void RecordWindow::deleterecord()
{
    if (!confirmbox(setup_.deletequestion, this))
        return;
    const qlonglong id = shownid();
    QString error;
    if (id != 0 && !store().remove(id, &error)) {
        errorbox(writefailure(database(), QStringLiteral("delete the ") + kind().noun.toLower(), error), this);
        return;
    }
    if (newrecordid_.isValid() && newrecordid_.toLongLong() == id)
        forgetnewrecord();
    showgridbuttons();
    gobacktogrid();
}

bool RecordWindow::printlist(const ListLayout &layout)
{
    return listprintable(setup_.kind, this) && printgridlist(grid(), layout);
}

void RecordWindow::citylookup()
{
    keldo::citylookup(qobject_cast<QLineEdit *>(box(QStringLiteral("city"))),
                      qobject_cast<QLineEdit *>(box(QStringLiteral("state"))),
                      qobject_cast<QLineEdit *>(box(QStringLiteral("zip"))), box(QStringLiteral("homephone")));
}

bool RecordWindow::showrecordbyid(qint64 id, QWidget *parent)
{
    // The caller's window stays as it was when the record on screen keeps this one on it.
    if (!leaveshownrecord())
        return false;
    StoredRows rows;
    QString error;
    const bool found = store().openonerecord(id, &error, &rows, setup_.gridfields);
    if (!error.isEmpty()) {
        // Loaded for this record alone, the window has shown nothing: the next use loads it afresh.
        const bool loadedforthis = viewread().ispending();
        if (loadedforthis)
            list().setunread(error);
        errorbox(readfailure(database(), kind().records, error), parent);
        if (loadedforthis)
            unload(false);
        return false;
    }
    cleargrid();
    creategrid(std::move(rows));
    if (!found) {
        messagebox(kind().notfound, parent);
        return false;
    }
    show();
    raise();
    activateWindow();
    return openselectedrow();
}

bool RecordWindow::closeshownrecord()
{
    // A record that fails its checks or cannot be written keeps the window on it with the edits in
    // place; one that is gone from the table can never be saved, so the window leaves it once that
    // was reported.
    const Saved saved = save();
    if (!leaves(saved))
        return false;
    if (isnewrecordshown()) {
        forgetnewrecord();
        // No reminders for a new record that is already gone.
        if (saved == Saved::written)
            newrecordclosed();
    }
    return true;
}

bool RecordWindow::leaveshownrecord()
{
    // A new record is closed even untouched: Close would give it its reminders.
    if (gridmode() || (!isnewrecordshown() && !edited()))
        return true;
    // The agent sees the record that the save's questions and messages are about.
    show();
    raise();
    activateWindow();
    return closeshownrecord();
}

void RecordWindow::closerecord()
{
    if (!closeshownrecord())
        return;
    showgridbuttons();
    gobacktogrid();
}

void RecordWindow::navigate(Move move)
{
    if (!leaves(save()))
        return;
    ShownList &l = list();
    // Start from the record on screen, wherever other windows left the list.
    const qlonglong id = shownid();
    for (int row = 0; row < l.count(); ++row) {
        if (l.keyat(row).toLongLong() == id) {
            l.moveto(row);
            break;
        }
    }
    switch (move) {
    case Move::First:
        l.movefirst();
        break;
    case Move::Previous:
        l.moveprevious();
        if (l.bof())
            l.movefirst();
        break;
    case Move::Next:
        l.movenext();
        if (l.eof())
            l.movelast();
        break;
    case Move::Last:
        l.movelast();
        break;
    }
    if (l.count() > 0)
        rectoform();
}

// ---------------------------------------------------------------------------------------------------
// Date buttons and the contact stamp

QString RecordWindow::pickdate()
{
    return showchoosedate(this);
}

void RecordWindow::datebutton(const QString &name)
{
    settext(name, pickdate());
}

void RecordWindow::contactstamp()
{
    const QString picked = pickdate();
    settext(setup_.stampbox, picked);
    if (trimblanks(text(setup_.stampbox)).isEmpty()) {
        settext(setup_.stampbox, datetext(clock::today()));
        return;
    }
    auto *history = qobject_cast<QPlainTextEdit *>(box(setup_.historybox));
    if (!history)
        return;
    history->setPlainText(trimblanks(history->toPlainText()) + u'\n' + picked + QStringLiteral(": "));
    QTextCursor cursor = history->textCursor();
    cursor.movePosition(QTextCursor::End);
    history->setTextCursor(cursor);
    history->setFocus();
}

void RecordWindow::takecontactstamp(int kind, qint64 id, const QDate &date, const QString &entry)
{
    if (kind != setup_.kind || setup_.stampbox.isEmpty())
        return;
    list().refresh();
    if (id == 0 || shownid() != id)
        return;
    // The next save writes the boxes: they take the stamp, and the agent's unsaved edits stay.
    const bool wasedited = edited();
    settext(setup_.stampbox, datetext(date));
    if (auto *history = qobject_cast<QPlainTextEdit *>(box(setup_.historybox)))
        QTextCursor(history->document()).insertText(entry + u'\n');
    // The stamp is stored already: boxes that had no edits still have none.
    if (!wasedited)
        keepshown();
}

} // namespace keldo
