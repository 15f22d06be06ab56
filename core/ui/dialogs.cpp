#include "core/ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace keldo {

namespace {
std::unique_ptr<DialogService> &current()
{
    static std::unique_ptr<DialogService> service = std::make_unique<ScreenDialogs>();
    return service;
}
} // namespace

DialogService &dialogs()
{
    return *current();
}

void setdialogs(std::unique_ptr<DialogService> service)
{
    current() = service ? std::move(service) : std::make_unique<ScreenDialogs>();
}

void ScreenDialogs::message(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

bool ScreenDialogs::confirm(QWidget *parent, const QString &title, const QString &text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
           == QMessageBox::Ok;
}

bool ScreenDialogs::askyesno(QWidget *parent, const QString &title, const QString &text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

DialogService::Answer DialogService::askyesnocancel(QWidget *parent, const QString &title, const QString &text)
{
    switch (QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::yes;
    case QMessageBox::No:
        return Answer::no;
    default:
        return Answer::cancel;
    }
}

QString ScreenDialogs::openfile(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString ScreenDialogs::savefile(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

bool ScreenDialogs::printdialog(QWidget *parent, QPrinter *printer, bool offerselection, bool *selectiononly)
{
    QPrintDialog dialog(printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, offerselection);
    if (offerselection)
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (selectiononly)
        *selectiononly = accepted && dialog.printRange() == QAbstractPrintDialog::Selection;
    return accepted;
}

QString allfilesfilter()
{
    // "*.*" would hide names without a dot.
    return QStringLiteral("All Files (*)");
}

void messagebox(const QString &text, QWidget *parent)
{
    dialogs().message(parent, QStringLiteral("Message"), text);
}

void errorbox(const QString &text, QWidget *parent)
{
    dialogs().message(parent, QStringLiteral("Error"), text);
}

bool confirmbox(const QString &text, QWidget *parent)
{
    return dialogs().confirm(parent, QStringLiteral("Are You Sure?"), text);
}

} // namespace keldo
