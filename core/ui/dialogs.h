#pragma once

#include <QMessageBox>
#include <QString>
#include <QVariant>

#include <memory>

class QWidget;
class QPrinter;

namespace keldo {

// Every modal question the program asks goes through here, so tests can answer them.
class DialogService {
public:
    virtual ~DialogService() = default;

    // A box with OK only.
    virtual void message(QWidget *parent, const QString &title, const QString &text) = 0;
    // OK / Cancel: true on OK.
    virtual bool confirm(QWidget *parent, const QString &title, const QString &text) = 0;
    // Yes / No: true on Yes.
    virtual bool askyesno(QWidget *parent, const QString &title, const QString &text) = 0;
    // Yes / No / Cancel, as when changes may be lost; Escape and the close box answer Cancel.
    enum class Answer { yes, no, cancel };
    virtual Answer askyesnocancel(QWidget *parent, const QString &title, const QString &text);
    // Yes / No for a question whose one answer loses something: only the two buttons answer. Escape,
    // the close box and a box that returns at once because the program is ending answer dismissed.
    // detail, when not empty, is the whole of a long list, under the text, that the agent can scroll.
    enum class Reply { yes, no, dismissed };
    virtual Reply askyesnoordismiss(QWidget *parent, const QString &title, const QString &text, const QString &detail);
    // A box with OK only and, when detail is not empty, the whole of a long list under the text that
    // the agent can scroll.
    virtual void messagewithdetail(QWidget *parent, const QString &title, const QString &text, const QString &detail);
    // File dialogs: the chosen path, or empty text when cancelled.
    virtual QString openfile(QWidget *parent, const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString savefile(QWidget *parent, const QString &title, const QString &folder, const QString &filter) = 0;
    // The print dialog on the given printer: true when the user chose to print. It offers no page
    // range. When offerselection is set it offers "Selection"; selectiononly then tells whether it was
    // chosen.
    virtual bool printdialog(QWidget *parent, QPrinter *printer, bool offerselection, bool *selectiononly) = 0;
    // The print-setup dialog: chooses the printer (a system printer or a PDF file) into printer,
    // printing nothing; true on OK. The real one shows the printsetup window.
    virtual bool printersetup(QWidget *parent, QPrinter *printer);
    // The date picker: the clicked date (a QDate), or empty text when it was left without one.
    // The real one shows the choosedate window.
    virtual QVariant pickdate(QWidget *parent);
};

DialogService &dialogs();
// Replaces the service (tests install a scripted one); null restores the real boxes.
void setdialogs(std::unique_ptr<DialogService> service);

// The real boxes, shown modally on screen.
class ScreenDialogs : public DialogService {
public:
    void message(QWidget *parent, const QString &title, const QString &text) override;
    bool confirm(QWidget *parent, const QString &title, const QString &text) override;
    bool askyesno(QWidget *parent, const QString &title, const QString &text) override;
    QString openfile(QWidget *parent, const QString &title, const QString &folder, const QString &filter) override;
    QString savefile(QWidget *parent, const QString &title, const QString &folder, const QString &filter) override;
    bool printdialog(QWidget *parent, QPrinter *printer, bool offerselection, bool *selectiononly) override;
    bool printersetup(QWidget *parent, QPrinter *printer) override;
};

// Lines for a box that must fit the screen: the first few as they are, then "and N more"; with the
// whole list, for the box's detail, when some were left out (else empty).
struct ShortList {
    QStringList shown;
    QString detail;
};
ShortList shortlist(const QStringList &lines, int few = 8);

// The file-type list that shows every file, those without an extension too.
QString allfilesfilter();

// The program's message and question boxes, wide enough for their title to show whole in a window
// manager's title bar ("Are You Sure?" over a one-word question).
std::unique_ptr<QMessageBox> newmessagebox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                           const QString &text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultbutton);

// Shorthands for the program's fixed box titles.
void messagebox(const QString &text, QWidget *parent = nullptr); // title "Message"
void errorbox(const QString &text, QWidget *parent = nullptr);   // title "Error"
bool confirmbox(const QString &text, QWidget *parent = nullptr); // title "Are You Sure?"

} // namespace keldo
