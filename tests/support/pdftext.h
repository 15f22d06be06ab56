#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace keldo::test {

// What a command-line tool writes to its standard output.
QString tooloutput(const QString &program, const QStringList &arguments);

// The text of a PDF file as poppler reads it, with its line breaks; options go to pdftotext.
QString pdfrawtext(const QString &pdf, const QStringList &options = {});
// The same, blanks and line breaks run together into single blanks.
QString pdftext(const QString &pdf);

// A PDF in a temporary folder that the program's printer writes to from the start, read back with
// poppler's tools.
class PdfPrintout {
public:
    explicit PdfPrintout(const QString &name = QStringLiteral("printout.pdf"));

    QString path() const { return path_; }
    // pdfinfo's report.
    QString info() const;
    int pages() const;
    // Wider than tall.
    bool landscape() const;
    // The text in its layout: of one page, or of all of them (0).
    QString layout(int page = 0) const;
    // Pages first to last (0: to the end) as PNGs named name-N.png in the system's temporary folder,
    // for looking at.
    void render(const QString &name, int dpi, int last = 0) const;

private:
    QTemporaryDir dir_;
    QString path_;
};

} // namespace keldo::test
