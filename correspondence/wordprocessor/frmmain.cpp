/*
 * Builds the word-processor frame: a multiple-document area holding frmDocument windows, menus, a
 * toolbar that mirrors the selection's format, a status-bar clock, and the frame's placement
 * stored in the user's settings. Menu items and toolbar buttons lead to the same slots.
 * m_documentcommands gathers every command that needs a document, and updatetoolbar enables or
 * disables them together after each activation, selection change or button. An event filter keeps
 * full-size document windows filling the area and sends clipboard keys to the Edit menu.
 * openwordprocessor loads placement and a new document whenever the frame is shown from hidden.
 * Closing asks each document, then writes the placement.
 */
#include "correspondence/wordprocessor/frmmain.h"

#include "core/printing/printrichtext.h"
#include "core/richtext/richtextbox.h"
#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowservices.h"
#include "correspondence/wordprocessor/frmdocument.h"
#include "correspondence/wordprocessor/toolbaricons.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace keldo {

namespace {

// Used as the application name for the settings store.
const QString programtitle = QStringLiteral("KELDO");
const QString rtfmime = QStringLiteral("text/rtf");
// Converts pixels to the twips that placement values are stored in.
constexpr int twipsperpixel = 15;
// Printed documents keep an inch of paper around them.
constexpr double printmargin = 1440;
// Part of the frame that must lie on a screen for it to count as placed there.
constexpr int visiblepart = 40;

// Ties a settings key to a FramePlacement member through a member pointer. size marks width and
// height, which must be positive to be used.
struct PlacementKey {
    const char *name;
    int FramePlacement::*field;
    bool size;
};

constexpr PlacementKey placementkeys[] = {
    {"MainLeft", &FramePlacement::left, false},
    {"MainTop", &FramePlacement::top, false},
    {"MainWidth", &FramePlacement::width, true},
    {"MainHeight", &FramePlacement::height, true},
};

// A stored value as a whole number of twips, or nothing when it is not one.
std::optional<int> storedtwips(const QVariant &value)
{
    bool ok = false;
    // The stored text is trimmed and read as a number, so " 12.6" gives 13 after rounding.
    // Non-numbers, infinities and magnitudes over 1e8 are rejected, which keeps the rounded value
    // within int.
    const double number = trimblanks(value.toString()).toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::abs(number) > 1e8)
        return std::nullopt;
    return static_cast<int>(std::lround(number));
}

// Toolbar keys in order; an empty key is a separator.
const QStringList toolbarkeys = {
    QStringLiteral("New"),         QStringLiteral("Open"),
    QStringLiteral("Save"),        QString(),
    QStringLiteral("Print"),       QString(),
    QStringLiteral("Cut"),         QStringLiteral("Copy"),
    QStringLiteral("Paste"),       QString(),
    QStringLiteral("Bold"),        QStringLiteral("Italic"),
    QStringLiteral("Underline"),   QString(),
    QStringLiteral("Align Left"),  QStringLiteral("Center"),
    QStringLiteral("Align Right"),
};

struct TagItem {
    const char *name;
    const char *caption;
    const char *tag;
};

// The Add Tag menu items, in menu order. mergeletter has no step for the make, model and year
// tags, so those three stay in merged letters as typed.
constexpr TagItem tagitems[] = {
    {"first_name", "&First Name", "<firstname>"},
    {"last_name", "&Last Name", "<lastname>"},
    {"address", "&Address", "<address>"},
    {"m_both", "&Both First Names if they Exist, First Name if Not", "<bothnames>"},
    {"city", "&City", "<city>"},
    {"state", "&State", "<state>"},
    {"zip_code", "&Zip Code", "<zip>"},
    {"add_date", "&Date", "<date>"},
    {"vehicle_make", "&Make", "<make>"},
    {"vehicle_model", "M&odel", "<model>"},
    {"vehicle_year", "&Year", "<year>"},
    {"m_businessname", "&Business Name", "<businessname>"},
    {"m_salesperson", "&Salesperson Name", "<salesperson>"},
};

bool isclipboardkey(const QKeyEvent *key)
{
    // True for the platform's standard copy, cut and paste key sequences.
    return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste);
}

} // namespace

FramePlacement readframeplacement()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, programtitle);
    settings.beginGroup(QStringLiteral("Settings"));
    FramePlacement placement;
    for (const PlacementKey &key : placementkeys) {
        // A missing or unreadable key leaves that member at FramePlacement's default. A width or
        // height of zero or less is ignored as well.
        const std::optional<int> value = storedtwips(settings.value(QLatin1String(key.name)));
        if (value && (!key.size || *value > 0))
            placement.*key.field = *value;
    }
    return placement;
}

void writeframeplacement(const FramePlacement &placement)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, programtitle);
    settings.beginGroup(QStringLiteral("Settings"));
    for (const PlacementKey &key : placementkeys)
        settings.setValue(QLatin1String(key.name), QString::number(placement.*key.field));
}

frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    fitonscreenwhenshown(this);
    setWindowTitle(QStringLiteral("Word Processor"));
    // Closing the frame does not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);

    documentarea = new QMdiArea(this);
    documentarea->setObjectName(QStringLiteral("documentarea"));
    setCentralWidget(documentarea);
    // The viewport's resize events reach eventFilter, which resizes the full-size document
    // windows.
    documentarea->viewport()->installEventFilter(this);
    // Switching documents refreshes the enabled commands and pressed buttons.
    connect(documentarea, &QMdiArea::subWindowActivated, this, &frmMain::updatetoolbar);

    buildmenus();
    buildtoolbar();
    buildstatusbar();
    // Runs once all commands exist. No document exists yet, so every document command starts
    // disabled.
    updatetoolbar();
}

frmMain::~frmMain()
{
    // The document area and the boxes signal while they are torn down, after this class is gone.
    disconnect(documentarea, nullptr, this, nullptr);
    // Each box has this frame as its event filter and as the receiver of selchange.
    for (RichTextBox *box : findChildren<RichTextBox *>())
        disconnect(box, nullptr, this, nullptr);
}

void frmMain::buildmenus()
{
    // Adds one menu action with its object name and optional shortcut, and connects it to a frame
    // slot.
    const auto item = [this](QMenu *menu, const char *name, const char *caption, void (frmMain::*slot)(),
                             const QKeySequence &shortcut = {}) {
        QAction *action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileNew = item(mnuFile, "mnuFileNew", "&New", &frmMain::mnuFileNew_Click, QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileOpen =
        item(mnuFile, "mnuFileOpen", "&Open...", &frmMain::mnuFileOpen_Click, QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFile->addSeparator();
    mnuFileSave = item(mnuFile, "mnuFileSave", "&Save", &frmMain::mnuFileSave_Click);
    mnuFileSaveAs = item(mnuFile, "mnuFileSaveAs", "Save &As...", &frmMain::mnuFileSaveAs_Click);
    mnuFile->addSeparator();
    mnuFilePrint = item(mnuFile, "mnuFilePrint", "&Print...", &frmMain::mnuFilePrint_Click);
    mnuFileExit = item(mnuFile, "mnuFileExit", "E&xit", &frmMain::mnuFileExit_Click);

    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditCut = item(mnuEdit, "mnuEditCut", "Cu&t", &frmMain::mnuEditCut_Click, QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuEditCopy =
        item(mnuEdit, "mnuEditCopy", "&Copy", &frmMain::mnuEditCopy_Click, QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditPaste =
        item(mnuEdit, "mnuEditPaste", "&Paste", &frmMain::mnuEditPaste_Click, QKeySequence(Qt::CTRL | Qt::Key_V));

    add_tag = menuBar()->addMenu(QStringLiteral("&Add Tag"));
    add_tag->setObjectName(QStringLiteral("add_tag"));
    for (const TagItem &tagitem : tagitems) {
        QAction *action = add_tag->addAction(QString::fromLatin1(tagitem.caption));
        action->setObjectName(QString::fromLatin1(tagitem.name));
        const QString tag = QString::fromLatin1(tagitem.tag);
        // Each action inserts its own tag into the active box.
        connect(action, &QAction::triggered, this, [this, tag] { addtag(tag); });
        // Tag items need a document, so they join the commands that updatetoolbar enables and
        // disables.
        m_documentcommands << action;
    }
    // New, Open and Exit are left out, so they stay enabled with no document.
    m_documentcommands << mnuFileSave << mnuFileSaveAs << mnuFilePrint << mnuEditCut << mnuEditCopy << mnuEditPaste;
}

void frmMain::buildtoolbar()
{
    tbToolBar = addToolBar(QStringLiteral("Toolbar"));
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setMovable(false);
    tbToolBar->setIconSize(QSize(16, 16));
    // These buttons show a pressed state, which updatetoolbar sets from the selection.
    const QStringList checkable = {QStringLiteral("Bold"),      QStringLiteral("Italic"),
                                   QStringLiteral("Underline"), QStringLiteral("Align Left"),
                                   QStringLiteral("Center"),    QStringLiteral("Align Right")};
    for (const QString &key : toolbarkeys) {
        if (key.isEmpty()) {
            tbToolBar->addSeparator();
            continue;
        }
        QAction *button = tbToolBar->addAction(toolbaricon(key), key);
        button->setObjectName(key);
        button->setData(key);
        button->setCheckable(checkable.contains(key));
        // The button's key selects the action in tbToolBar_ButtonClick.
        connect(button, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        m_buttons.insert(key, button);
        // Every button but New and Open needs an open document.
        if (key != QLatin1String("New") && key != QLatin1String("Open"))
            m_documentcommands << button;
    }
}

void frmMain::buildstatusbar()
{
    sbStatusBar = statusBar();
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    statuspanel = new QLabel(QStringLiteral("Status"), sbStatusBar);
    statuspanel->setObjectName(QStringLiteral("statuspanel"));
    datepanel = new QLabel(sbStatusBar);
    datepanel->setObjectName(QStringLiteral("datepanel"));
    timepanel = new QLabel(sbStatusBar);
    timepanel->setObjectName(QStringLiteral("timepanel"));
    sbStatusBar->addWidget(statuspanel, 1);
    sbStatusBar->addPermanentWidget(datepanel);
    sbStatusBar->addPermanentWidget(timepanel);
    m_clock = new QTimer(this);
    // Ticks once a second; load starts the timer and closeEvent stops it.
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &frmMain::showclock);
    // Filled once here, so the panels are not empty before load starts the timer.
    showclock();
}

void frmMain::showclock()
{
    datepanel->setText(datetext(clock::today()));
    timepanel->setText(timetext(clock::time()));
}

void frmMain::load()
{
    // The placement as read is kept together with the geometry it produced. Closing without moving
    // or resizing then writes the stored values back unchanged, with no pixel rounding.
    m_loadedplacement = readframeplacement();
    applyplacement(m_loadedplacement);
    m_loadedgeometry = QRect(pos(), size());
    showclock();
    m_clock->start();
    // Every load starts with a fresh, empty document.
    newdocument();
}

void frmMain::applyplacement(const FramePlacement &placement)
{
    // Clears the minimized and maximized states so that move and resize act on the normal
    // geometry.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    QRect wanted(pixelsfromtwips(placement.left), pixelsfromtwips(placement.top), pixelsfromtwips(placement.width),
                 pixelsfromtwips(placement.height));
    const QList<QScreen *> screens = QGuiApplication::screens();
    // The placement counts as on a screen when some screen's available area shows at least 40 by
    // 40 pixels of it.
    const bool onascreen = std::any_of(screens.begin(), screens.end(), [&wanted](const QScreen *screen) {
        const QRect seen = screen->availableGeometry().intersected(wanted);
        return seen.width() >= visiblepart && seen.height() >= visiblepart;
    });
    if (!onascreen && QGuiApplication::primaryScreen()) {
        // Saved on a screen that is gone: the same size, at the primary screen's corner.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Shrunk to fit: a 2000-pixel-wide frame on a 1600-pixel-wide primary area becomes 1600
        // wide, at the area's top left.
        wanted.setSize(wanted.size().boundedTo(area.size()));
        wanted.moveTopLeft(area.topLeft());
    }
    move(wanted.topLeft());
    resize(wanted.size());
}

FramePlacement frmMain::currentplacement() const
{
    if (QRect(pos(), size()) == m_loadedgeometry)
        return m_loadedplacement;
    // Pixels times 15: a frame at x 100 is stored as MainLeft 1500.
    return {x() * twipsperpixel, y() * twipsperpixel, width() * twipsperpixel, height() * twipsperpixel};
}

frmDocument *frmMain::newdocument()
{
    // The counter only grows, so a caption number is never reused after its document closes.
    ++m_documentcounter;
    auto *document = new frmDocument(m_documentcounter);
    QMdiSubWindow *window = documentarea->addSubWindow(document);
    // Closing the subwindow deletes it together with its document.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(toolbaricon(QStringLiteral("New")));
    // A new document fills the area; one made before the frame first shows takes the area's size
    // when it gets it.
    m_areasize = documentarea->viewport()->size();
    window->setGeometry(QRect(QPoint(), m_areasize));
    // The frame filters the box's events, so the box cannot claim the clipboard keys.
    document->rtfText->installEventFilter(this);
    connect(document->rtfText, &RichTextBox::selchange, this, &frmMain::updatetoolbar);
    window->show();
    documentarea->setActiveSubWindow(window);
    document->rtfText->setFocus();
    updatetoolbar();
    return document;
}

QList<frmDocument *> frmMain::documents() const
{
    QList<frmDocument *> open;
    for (QMdiSubWindow *window : documentarea->subWindowList()) {
        // A closed window waits for deletion, hidden.
        if (auto *document = qobject_cast<frmDocument *>(window->widget()); document && !window->isHidden())
            open << document;
    }
    return open;
}

frmDocument *frmMain::activedocument() const
{
    // The current window stays current while another program or a dialog has the focus.
    QMdiSubWindow *window = documentarea->currentSubWindow();
    // Uses the current subwindow when it is shown and holds a document. Otherwise it falls back to
    // the last open document, or to null when there is none.
    auto *document = window && !window->isHidden() ? qobject_cast<frmDocument *>(window->widget()) : nullptr;
    if (document)
        return document;
    const QList<frmDocument *> open = documents();
    return open.isEmpty() ? nullptr : open.last();
}

RichTextBox *frmMain::activebox() const
{
    frmDocument *document = activedocument();
    return document ? document->rtfText : nullptr;
}

void frmMain::mnuFileNew_Click()
{
    newdocument();
}

void frmMain::mnuFileOpen_Click()
{
    frmDocument *document = activedocument();
    if (!document)
        document = newdocument();
    // Open replaces the active document's content, so its unsaved changes are asked about first. A
    // document made just above is unchanged and passes at once.
    if (!document->maydiscard())
        return;
    const QString chosen = dialogs().openfile(this, QStringLiteral("Open"), lettersfolder(), allfilesfilter());
    // A cancelled dialog leaves the document as it was; openfile reports a failed read itself.
    if (!chosen.isEmpty())
        document->openfile(chosen);
}

void frmMain::mnuFileSave_Click()
{
    if (frmDocument *document = activedocument())
        document->save();
}

void frmMain::mnuFileSaveAs_Click()
{
    if (frmDocument *document = activedocument())
        document->saveas();
}

void frmMain::mnuFilePrint_Click()
{
    if (RichTextBox *box = activebox())
        printwithdialog(this, *box, printmargin, true);
}

void frmMain::mnuFileExit_Click()
{
    close();
}

void frmMain::mnuEditCopy_Click()
{
    RichTextBox *box = activebox();
    // An empty selection puts nothing on the clipboard, which keeps what it had.
    if (!box || box->sellength() == 0)
        return;
    // The selection's rich-text source as the text, and as rich text beside it for programs that take it.
    const QString source = box->selrtf();
    auto *data = new QMimeData;
    data->setText(source);
    // The same source goes out twice: as plain text and as bytes under the text/rtf type.
    data->setData(rtfmime, source.toLatin1());
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(data);
}

void frmMain::mnuEditCut_Click()
{
    RichTextBox *box = activebox();
    if (!box || box->sellength() == 0)
        return;
    // Copies first, and only then removes the selection by replacing it with empty text.
    mnuEditCopy_Click();
    box->setseltext(QString());
}

void frmMain::mnuEditPaste_Click()
{
    // The box reads rich text (offered as such, or as source in the text) through its reader,
    // anything else as plain text.
    if (RichTextBox *box = activebox())
        box->paste();
}

void frmMain::addtag(const QString &tag)
{
    if (RichTextBox *box = activebox()) {
        // Puts the tag text in place of the selection, then returns the focus from the menu to the
        // box.
        box->setseltext(tag);
        box->setFocus();
    }
}

void frmMain::togglecharformat(std::optional<bool> (RichTextBox::*get)() const, void (RichTextBox::*set)(bool))
{
    RichTextBox *box = activebox();
    if (!box)
        return;
    // A selection that mixes formats takes the format.
    (box->*set)(!(box->*get)().value_or(false));
    updatetoolbar();
}

void frmMain::tbToolBar_ButtonClick(const QString &key)
{
    static const QHash<QString, Qt::Alignment> alignments{{QStringLiteral("Align Left"), Qt::AlignLeft},
                                                          {QStringLiteral("Center"), Qt::AlignHCenter},
                                                          {QStringLiteral("Align Right"), Qt::AlignRight}};
    if (key == QLatin1String("New"))
        mnuFileNew_Click();
    else if (key == QLatin1String("Open"))
        mnuFileOpen_Click();
    else if (key == QLatin1String("Save"))
        mnuFileSave_Click();
    else if (key == QLatin1String("Print"))
        mnuFilePrint_Click();
    else if (key == QLatin1String("Cut"))
        mnuEditCut_Click();
    else if (key == QLatin1String("Copy"))
        mnuEditCopy_Click();
    else if (key == QLatin1String("Paste"))
        mnuEditPaste_Click();
    else if (key == QLatin1String("Bold"))
        togglecharformat(&RichTextBox::selbold, &RichTextBox::setselbold);
    else if (key == QLatin1String("Italic"))
        togglecharformat(&RichTextBox::selitalic, &RichTextBox::setselitalic);
    else if (key == QLatin1String("Underline"))
        togglecharformat(&RichTextBox::selunderline, &RichTextBox::setselunderline);
    else if (alignments.contains(key)) {
        if (RichTextBox *box = activebox())
            box->setselalignment(alignments.value(key));
    }
    // Refreshed after every button, so enabled commands and pressed states match the state after
    // the action.
    updatetoolbar();
}

void frmMain::updatetoolbar()
{
    RichTextBox *box = activebox();
    // All document commands are enabled or disabled together, on whether any document is open.
    for (QAction *command : std::as_const(m_documentcommands))
        command->setEnabled(box != nullptr);
    const auto show = [this](const char *key, bool pressed) {
        // Every key passed here is one of toolbarkeys, so the lookup finds a button.
        m_buttons.value(QLatin1String(key))->setChecked(pressed);
    };
    // A mixed or missing alignment gives no value, and none of the three alignment buttons shows
    // pressed.
    const std::optional<Qt::Alignment> alignment = box ? box->selalignment() : std::nullopt;
    // Comparing with true treats a mixed selection, which has no value, as not pressed.
    show("Bold", box && box->selbold() == true);
    show("Italic", box && box->selitalic() == true);
    show("Underline", box && box->selunderline() == true);
    show("Align Left", alignment == Qt::AlignLeft);
    show("Center", alignment == Qt::AlignHCenter);
    show("Align Right", alignment == Qt::AlignRight);
}

void frmMain::followdocumentarea(const QSize &size)
{
    for (QMdiSubWindow *window : documentarea->subWindowList())
        if (window->geometry() == QRect(QPoint(), m_areasize) && !window->isMaximized() && !window->isMinimized())
            window->setGeometry(QRect(QPoint(), size));
    // Remembered so the next resize can tell which windows still fill the area.
    m_areasize = size;
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == documentarea->viewport() && event->type() == QEvent::Resize)
        followdocumentarea(static_cast<QResizeEvent *>(event)->size());
    // The boxes leave Ctrl+X, Ctrl+C and Ctrl+V to the Edit menu, which keeps the rich text.
    if (event->type() == QEvent::ShortcutOverride && isclipboardkey(static_cast<QKeyEvent *>(event))) {
        // Ignoring the override and reporting it handled keeps the box from using the key itself,
        // so the menu shortcuts fire.
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Each document asks about its own changes; a Cancel keeps it, and the frame, open.
    for (frmDocument *document : documents()) {
        // close() returns false when a document's question was cancelled or its save failed. That
        // stops the frame closing, though documents already closed stay closed.
        if (!document->parentWidget()->close()) {
            event->ignore();
            return;
        }
    }
    // A minimized frame's geometry is not written, so the stored placement stays as it was.
    if (!(windowState() & Qt::WindowMinimized))
        writeframeplacement(currentplacement());
    m_clock->stop();
    event->accept();
    bringmainwindowforward();
}

void openwordprocessor()
{
    frmMain &frame = form<frmMain>();
    // load runs only when the frame is hidden, so bringing an open frame forward neither rereads
    // the placement nor adds a document.
    if (!frame.isVisible())
        frame.load();
    frame.show();
    // A minimized frame is restored before it is raised.
    if (frame.isMinimized())
        frame.showNormal();
    frame.raise();
    frame.activateWindow();
}

bool wordprocessormayend()
{
    // With no frame ever made, there are no documents to ask.
    frmMain *frame = loadedform<frmMain>();
    if (!frame)
        return true;
    const QList<frmDocument *> documents = frame->documents();
    // all_of stops at the first document that refuses, so the documents after it are not asked.
    return std::all_of(documents.begin(), documents.end(),
                       [](frmDocument *document) { return document->maydiscard(); });
}

QStringList keepdocumentsunasked()
{
    QStringList failures;
    if (frmMain *frame = loadedform<frmMain>()) {
        // Every document is tried. A failure does not stop the rest, and each reason is collected
        // for the caller.
        for (frmDocument *document : frame->documents()) {
            QString error;
            if (!document->keeprecoverycopy(&error))
                failures << error;
        }
    }
    return failures;
}

} // namespace keldo
