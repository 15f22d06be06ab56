/*
 * Builds the print-setup window over a QPrinter that it configures but never prints with. A combo
 * lists the system's printers and then the PDF entry, and a file box with Browse names the PDF.
 * The constructor reads the printer's present output into the controls, and updatecontrols keeps
 * the file box, Browse and OK enabled only as the current choice allows. accept writes the choice
 * back into the printer. ScreenDialogs::printersetup runs the window modally near its opener, so
 * callers reach it through dialogs().
 */
#include "core/ui/printsetup.h"

#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldo {

// m_printer is written only in accept, so the printer must still exist when OK is pressed.
printsetup::printsetup(QPrinter *printer, QWidget *parent) : QDialog(parent), m_printer(printer)
{
    setObjectName(QStringLiteral("printsetup"));
    setWindowTitle(QStringLiteral("Print Setup"));

    auto *frame = new QGroupBox(QStringLiteral("Printer"), this);
    printername = new QComboBox(frame);
    printername->setObjectName(QStringLiteral("printername"));
    printername->addItems(QPrinterInfo::availablePrinterNames());
    // The PDF entry goes last, so it is index 0 when the system lists no printers.
    printername->addItem(pdfentry());
    pdffile = new QLineEdit(frame);
    pdffile->setObjectName(QStringLiteral("pdffile"));
    pdffile->setMinimumWidth(260);
    browse = namedbutton(frame, QStringLiteral("browse"), QStringLiteral("&Browse..."));

    auto *name = new QLabel(QStringLiteral("&Name:"), frame);
    // The buddies let Alt+N and Alt+F move the focus to the combo and the file box.
    name->setBuddy(printername);
    auto *file = new QLabel(QStringLiteral("&File:"), frame);
    file->setBuddy(pdffile);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(name, 0, 0);
    // The combo spans two columns so it lines up over both the file box and Browse.
    grid->addWidget(printername, 0, 1, 1, 2);
    grid->addWidget(file, 1, 0);
    grid->addWidget(pdffile, 1, 1);
    grid->addWidget(browse, 1, 2);

    okbutton = namedbutton(this, QStringLiteral("okbutton"), QStringLiteral("OK"));
    okbutton->setDefault(true);
    cancelbutton = namedbutton(this, QStringLiteral("cancelbutton"), QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbutton);
    buttons->addWidget(cancelbutton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    settaborder({printername, pdffile, browse, okbutton, cancelbutton});

    // Start on the printer's present choice; a printer the system no longer has gives its default.
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        printername->setCurrentText(pdfentry());
        pdffile->setText(QDir::toNativeSeparators(printer->outputFileName()));
    } else {
        // An empty name means the printer was never set, so the system's default name is looked up
        // instead.
        const QString current =
            printer->printerName().isEmpty() ? QPrinterInfo::defaultPrinterName() : printer->printerName();
        const int index = printername->findText(current);
        // findText gives -1 for a name the list lacks, which falls back to index 0, the first
        // listed entry.
        printername->setCurrentIndex(index >= 0 ? index : 0);
    }
    // Prefilling a path under the home folder means switching to the PDF entry leaves OK enabled
    // at once.
    if (pdffile->text().isEmpty())
        pdffile->setText(QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral("printout.pdf"))));

    connect(printername, &QComboBox::currentIndexChanged, this, &printsetup::updatecontrols);
    connect(pdffile, &QLineEdit::textChanged, this, &printsetup::updatecontrols);
    connect(browse, &QPushButton::clicked, this, &printsetup::browse_Click);
    connect(okbutton, &QPushButton::clicked, this, &printsetup::accept);
    connect(cancelbutton, &QPushButton::clicked, this, &printsetup::reject);
    // Run once by hand so the enabled states are right before any signal fires.
    updatecontrols();
}

bool printsetup::pdfchosen() const
{
    return printername->currentText() == pdfentry();
}

void printsetup::updatecontrols()
{
    pdffile->setEnabled(pdfchosen());
    browse->setEnabled(pdfchosen());
    // OK is disabled only for a PDF choice whose path is blank after trimming; "   " counts as
    // blank.
    okbutton->setEnabled(!pdfchosen() || !pdffile->text().trimmed().isEmpty());
}

void printsetup::browse_Click()
{
    // The file dialog goes through dialogs() so a test can answer it; it opens in the folder of
    // the path typed so far.
    const QString chosen =
        dialogs().savefile(this, QStringLiteral("PDF File"), QFileInfo(pdffile->text()).absolutePath(),
                           QStringLiteral("PDF files (*.pdf)"));
    // A cancelled file dialog gives empty text and leaves the typed path as it was.
    if (!chosen.isEmpty())
        pdffile->setText(QDir::toNativeSeparators(chosen));
}

void printsetup::accept()
{
    // Any route into accept, not only the button, is refused while OK is disabled, so a blank PDF
    // path never reaches the printer.
    if (!okbutton->isEnabled())
        return;
    if (pdfchosen()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        // The path is stored with "/" separators, so "C:\out\a.pdf" becomes "C:/out/a.pdf".
        m_printer->setOutputFileName(QDir::fromNativeSeparators(pdffile->text().trimmed()));
    } else {
        // Setting NativeFormat clears an earlier PDF choice, which would otherwise keep sending
        // output to the file.
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        m_printer->setPrinterName(printername->currentText());
    }
    QDialog::accept();
}

// The dialog service's print setup is this window, placed near its opener.
bool ScreenDialogs::printersetup(QWidget *parent, QPrinter *printer)
{
    // The dialog lives on the stack for the single modal run and is placed before exec shows it.
    printsetup dialog(printer, parent);
    placenear(&dialog, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace keldo
