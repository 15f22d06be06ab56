#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace keldo {

// The print-setup dialog: chooses the printer the program prints on, one of the system's printers
// or a PDF file, and prints nothing itself. OK writes the choice into the printer it was given.
class printsetup : public QDialog {
    Q_OBJECT
public:
    explicit printsetup(QPrinter *printer, QWidget *parent = nullptr);

    // The entry that stands for output to a PDF file, after the system's printers.
    static QString pdfentry() { return QStringLiteral("PDF file"); }

    QComboBox *printername = nullptr;
    QLineEdit *pdffile = nullptr;
    QPushButton *browse = nullptr;
    QPushButton *okbutton = nullptr;
    QPushButton *cancelbutton = nullptr;

    void accept() override;

private:
    bool pdfchosen() const;
    void updatecontrols();
    void browse_Click();

    QPrinter *m_printer;
};

} // namespace keldo
