/*
 * Reads PDFs back with poppler's command-line tools run through QProcess, and points the program's
 * printer at a PDF in a temporary folder. Each PdfPrintout query runs pdfinfo afresh, so it
 * reports the file as it is when asked.
 */
#include "pdftext.h"

#include "core/printing/printer.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace keldo::test {

QString tooloutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // -1 waits with no time limit; only standard output is kept.
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfrawtext(const QString &pdf, const QStringList &options)
{
    return tooloutput(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
}

QString pdftext(const QString &pdf)
{
    return pdfrawtext(pdf).simplified();
}

// dir_ is declared before path_, so the temporary folder exists when path_ is built from it.
PdfPrintout::PdfPrintout(const QString &name) : path_(dir_.filePath(name))
{
    setprinterbackend(pdfbackend(path_));
}

QString PdfPrintout::info() const
{
    return tooloutput(QStringLiteral("pdfinfo"), {path_});
}

int PdfPrintout::pages() const
{
    // With no "Pages:" line in the report, as when there is no file yet, the count is 0.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

bool PdfPrintout::landscape() const
{
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info());
    return size.hasMatch() && size.captured(1).toDouble() > size.captured(2).toDouble();
}

QString PdfPrintout::layout(int page) const
{
    QStringList options{QStringLiteral("-layout")};
    if (page > 0)
        options << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return pdfrawtext(path_, options);
}

void PdfPrintout::render(const QString &name, int dpi, int last) const
{
    QStringList arguments{QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi)};
    // pdftoppm numbers its PNGs after the prefix; without -f and -l it renders every page.
    if (last > 0)
        arguments << QStringLiteral("-f") << QStringLiteral("1") << QStringLiteral("-l") << QString::number(last);
    tooloutput(QStringLiteral("pdftoppm"), arguments << path_ << QDir::temp().filePath(name));
}

} // namespace keldo::test
