#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QString>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

namespace keldo {

class frmDocument;
class RichTextBox;

// The frame's place on screen in twips, as the per-user settings keep it.
struct FramePlacement {
    int left = 1000;
    int top = 1000;
    int width = 6500;
    int height = 6500;
    friend bool operator==(const FramePlacement &, const FramePlacement &) = default;
};

// Section "Settings" of the per-user settings; a value that is missing or does not read as a
// number (or a size that is not positive) gives its default.
FramePlacement readframeplacement();
void writeframeplacement(const FramePlacement &placement);

// The word processor: a frame holding any number of rich-text documents, with the File, Edit and
// Add Tag menus, a toolbar and a status bar. One object for the whole run: closing hides it and
// closes its documents; showing it again loads it again and the document numbers run on.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain();
    ~frmMain() override;

    QMdiArea *documentarea = nullptr;
    QToolBar *tbToolBar = nullptr;
    QStatusBar *sbStatusBar = nullptr;
    QLabel *statuspanel = nullptr;
    QLabel *datepanel = nullptr;
    QLabel *timepanel = nullptr;

    QMenu *mnuFile = nullptr;
    QAction *mnuFileNew = nullptr, *mnuFileOpen = nullptr, *mnuFileSave = nullptr, *mnuFileSaveAs = nullptr,
            *mnuFilePrint = nullptr, *mnuFileExit = nullptr;
    QMenu *mnuEdit = nullptr;
    QAction *mnuEditCut = nullptr, *mnuEditCopy = nullptr, *mnuEditPaste = nullptr;
    QMenu *add_tag = nullptr;

    // Load: the saved placement (moved onto a screen when it lies off every one) and one new document.
    void load();
    // A new document window "Document <n>", n counting every document of the run.
    frmDocument *newdocument();
    frmDocument *activedocument() const;
    QList<frmDocument *> documents() const;
    int documentcounter() const { return m_documentcounter; }
    // The toolbar button of that key ("New", "Bold", "Align Right"...).
    QAction *toolbarbutton(const QString &key) const { return m_buttons.value(key); }

public Q_SLOTS:
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFilePrint_Click();
    void mnuFileExit_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    // Puts the tag at the caret, in place of the selection, and leaves the caret after it.
    void addtag(const QString &tag);
    void tbToolBar_ButtonClick(const QString &key);
    // The toolbar shows the active document's selection: bold, italic, underline, alignment.
    void updatetoolbar();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildmenus();
    void buildtoolbar();
    void buildstatusbar();
    void applyplacement(const FramePlacement &placement);
    FramePlacement currentplacement() const;
    void showclock();
    RichTextBox *activebox() const;
    void togglecharformat(std::optional<bool> (RichTextBox::*get)() const, void (RichTextBox::*set)(bool));
    // Documents that fill the document area keep filling it when the area changes size.
    void followdocumentarea(const QSize &size);

    int m_documentcounter = 0;
    QHash<QString, QAction *> m_buttons;
    QList<QAction *> m_documentcommands;
    QTimer *m_clock = nullptr;
    // What load read and the geometry it gave, so an untouched frame writes back what was read.
    FramePlacement m_loadedplacement;
    QRect m_loadedgeometry;
    // The document area's size when documents were last fitted to it.
    QSize m_areasize;
};

// Shows the word processor (made on first use, loaded when it was closed, brought forward when open).
void openwordprocessor();

// Before the program ends: each changed document is asked about as its own close asks. The documents
// stay open and the frame's closing steps do not run. False on Cancel or a failed save, when the
// program is to go on.
bool wordprocessormayend();

// An end of the run with nobody to ask: every changed document goes to a recovery copy in the program
// folder. What could not be kept, each failure's reason.
QStringList keepdocumentsunasked();

} // namespace keldo
