/*
 * Lays out printed text and lines in twips (1440 to the inch, 20 to the point) and sends them to
 * an exchangeable PrintBackend. The Printer keeps the current position, page, font and job state.
 * It opens a job on its first drawing call (ensurejob) and closes it in enddoc, which shows an
 * error box unless a QuietPrintFailures is alive. The backends are RecordingBackend, which stores
 * every operation in a list; QPrinterBackend, which drives a system printer or writes numbered PDF
 * files through WholeFile, scaling twips to device dots; and NoPrinterBackend, which refuses every
 * job. One process-wide Printer is made on first use, and rememberprinter/restoreprinter keep the
 * user's choice in QSettings.
 */
#include "core/printing/printer.h"

#include "core/storage/failure.h"
#include "core/storage/outsidefile.h"
#include "core/storage/wholefile.h"
#include "core/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSettings>

#include <sys/stat.h>

namespace keldo {

namespace {

// papersize() multiplies Qt's point sizes by this to get twips: 612 × 792 pt Letter gives 12240 ×
// 15840.
constexpr double twipsperpoint = 20.0;
// Letter paper with a quarter inch that the device cannot print on, at every edge.
constexpr double letterwidth = 12240;
// 8.5 in × 1440 = 12240 twips wide, 11 in × 1440 = 15840 high.
constexpr double letterheight = 15840;
// 0.25 in × 1440 = 360 twips.
constexpr double quarterinch = 360;

// Landscape swaps the two sides: 15840 × 12240.
QSizeF lettersize(PrintOrientation orientation)
{
    return orientation == PrintOrientation::Portrait ? QSizeF(letterwidth, letterheight)
                                                     : QSizeF(letterheight, letterwidth);
}

// Portrait gives (360, 360, 11520 × 15120): the paper less a quarter inch on each side.
QRectF letterprintable(PrintOrientation orientation)
{
    const QSizeF paper = lettersize(orientation);
    return QRectF(quarterinch, quarterinch, paper.width() - 2 * quarterinch, paper.height() - 2 * quarterinch);
}

// Why what stands at the PDF file's path cannot be replaced by a printout (a folder, a pipe), in the
// system's words, looked at before the writer starts; empty for a file or for nothing there. Whether the
// file and its folder may be written, the new file made beside it says (WholeFile).
QString whypdfunwritable(const QString &path)
{
    // A failed stat (nothing at the path) or a regular file needs no reason; anything else gets
    // the system's wording from notafile().
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return QString();
    return notafile(info);
}

// The dots per inch of a PDF, as a system printer's high resolution.
constexpr int pdfresolution = 1200;

QPageLayout::Orientation qtorientation(PrintOrientation orientation)
{
    return orientation == PrintOrientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

// How many QuietPrintFailures are alive; enddoc shows its error box only when this is zero.
int quietcount = 0;

} // namespace

PrintBackend::~PrintBackend() = default;

// ---- recording ----

RecordingBackend::RecordingBackend() = default;

QString RecordingBackend::description() const
{
    return QStringLiteral("Recording");
}

QSizeF RecordingBackend::papersize(PrintOrientation orientation) const
{
    return lettersize(orientation);
}

QRectF RecordingBackend::printablearea(PrintOrientation orientation) const
{
    return letterprintable(orientation);
}

// A non-empty failnextjob fails exactly one job with that text and is then cleared, so the next
// job succeeds; a job that begins restarts the page count at 1.
bool RecordingBackend::beginjob(PrintOrientation orientation, QString *error)
{
    if (!failnextjob.isEmpty()) {
        if (error)
            *error = failnextjob;
        failnextjob.clear();
        return false;
    }
    ++jobs;
    m_page = 1;
    m_orientation = orientation;
    PrintOperation op;
    op.kind = PrintOperation::Begin;
    op.page = 1;
    op.orientation = orientation;
    operations.push_back(op);
    return true;
}

// The page number is raised before it is recorded, so the first NewPage of a job records page 2.
void RecordingBackend::newpage(PrintOrientation orientation)
{
    ++m_page;
    m_orientation = orientation;
    PrintOperation op;
    op.kind = PrintOperation::NewPage;
    op.page = m_page;
    op.orientation = orientation;
    operations.push_back(op);
}

// The font is recorded by its parts (family, point size, bold, underline) so it can be compared
// without drawing.
void RecordingBackend::drawtext(QPointF topleft, const QString &text, const QFont &font)
{
    PrintOperation op;
    op.kind = PrintOperation::Text;
    op.page = m_page;
    op.at = topleft;
    op.text = text;
    op.fontname = font.family();
    op.fontsize = font.pointSizeF();
    op.bold = font.bold();
    op.underline = font.underline();
    op.orientation = m_orientation;
    operations.push_back(op);
}

void RecordingBackend::drawline(QPointF from, QPointF to)
{
    PrintOperation op;
    op.kind = PrintOperation::Line;
    op.page = m_page;
    op.at = from;
    op.to = to;
    op.orientation = m_orientation;
    operations.push_back(op);
}

// draw runs at once into the operation's own picture, and the bounds of what it drew are kept.
void RecordingBackend::paint(const std::function<void(QPainter &)> &draw)
{
    PrintOperation op;
    op.kind = PrintOperation::Paint;
    op.page = m_page;
    op.orientation = m_orientation;
    QPainter painter(&op.picture);
    draw(painter);
    painter.end();
    op.bounds = op.picture.boundingRect();
    operations.push_back(op);
}

// Recording never fails to end; m_page goes back to 0 so no job is open.
bool RecordingBackend::endjob(QString *)
{
    PrintOperation op;
    op.kind = PrintOperation::End;
    op.page = m_page;
    op.orientation = m_orientation;
    operations.push_back(op);
    m_page = 0;
    return true;
}

// ---- QPrinter: system printers and PDF files ----

class QPrinterBackend : public PrintBackend {
public:
    // A system printer by name, or (pdf set) PDF files starting at path.
    QPrinterBackend(const QString &printername, const QString &pdfpath, bool keepexisting = false)
        : m_printername(printername), m_pdfpath(pdfpath), m_keepexisting(keepexisting)
    {
        // A system printer's layout is read from a probe QPrinter so sizes match its paper and
        // margins; PDF files get Letter with 18 pt (a quarter inch) margins, the same page as the
        // recording backend.
        if (m_pdfpath.isEmpty()) {
            QPrinter probe(QPrinter::HighResolution);
            probe.setPrinterName(printername);
            m_layout = probe.pageLayout();
        } else {
            m_layout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                   QPageLayout::Point);
        }
    }

    QString description() const override
    {
        // startonprogramprinter recognises a PDF backend by this "PDF file " prefix.
        return m_pdfpath.isEmpty() ? m_printername : QStringLiteral("PDF file ") + m_pdfpath;
    }

    QSizeF papersize(PrintOrientation orientation) const override
    {
        QPageLayout layout = m_layout;
        layout.setOrientation(qtorientation(orientation));
        return layout.fullRectPoints().size() * twipsperpoint;
    }

    QRectF printablearea(PrintOrientation orientation) const override
    {
        QPageLayout layout = m_layout;
        layout.setOrientation(qtorientation(orientation));
        // The paint rectangle leaves out the margins: the PDF layout gives (360, 360, 11520 ×
        // 15120) twips in portrait.
        const QRectF paint = layout.paintRectPoints();
        return QRectF(paint.topLeft() * twipsperpoint, paint.size() * twipsperpoint);
    }

    // The device is made first, then oriented, then the painter begins on it; the scale is taken
    // last, from the device's resolution.
    bool beginjob(PrintOrientation orientation, QString *error) override
    {
        if (m_pdfpath.isEmpty()) {
            auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
            device->setPrinterName(m_printername);
            device->setDocName(QStringLiteral("KELDO"));
            m_printer = device.get();
            m_device = std::move(device);
        } else if (!beginpdf(error)) {
            return false;
        }
        m_device->setPageOrientation(qtorientation(orientation));
        m_orientation = orientation;
        if (!m_painter.begin(m_device.get())) {
            if (error)
                *error = m_pdfpath.isEmpty() ? QStringLiteral("The printer \"%1\" cannot be used.").arg(m_printername)
                                             : QStringLiteral("The file \"%1\" cannot be written.").arg(m_pdffile);
            closedevice();
            return false;
        }
        // Device dots per twip: a PDF at 1200 dpi gives 1200 / 1440 ≈ 0.833, a 600 dpi printer
        // 0.4167.
        m_scale = (m_printer ? m_printer->resolution() : pdfresolution) / 1440.0;
        return true;
    }

    // The orientation is set before newPage so the new page takes it.
    void newpage(PrintOrientation orientation) override
    {
        if (orientation != m_orientation) {
            m_device->setPageOrientation(qtorientation(orientation));
            m_orientation = orientation;
        }
        m_device->newPage();
    }

    void drawtext(QPointF topleft, const QString &text, const QFont &font) override
    {
        m_painter.setFont(font);
        const QFontMetricsF metrics(font, m_device.get());
        m_painter.setPen(Qt::black);
        // drawText places the baseline, so the ascent, measured on the device in dots, moves the
        // twips top-left down to it.
        m_painter.drawText(QPointF(topleft.x() * m_scale, topleft.y() * m_scale + metrics.ascent()), text);
    }

    void drawline(QPointF from, QPointF to) override
    {
        // A quarter point: thin like a printer's one-dot pen, yet visible.
        m_painter.setPen(QPen(Qt::black, 5 * m_scale));
        m_painter.drawLine(from * m_scale, to * m_scale);
    }

    void paint(const std::function<void(QPainter &)> &draw) override
    {
        // save/restore keep the scale from reaching later text and lines; draw works in twips.
        m_painter.save();
        m_painter.scale(m_scale, m_scale);
        draw(m_painter);
        m_painter.restore();
    }

    bool endjob(QString *error) override
    {
        // Ending the painter finishes the output; a painter that is not active counts as a failed
        // job.
        const bool ended = m_painter.isActive() && m_painter.end();
        if (m_pdfpath.isEmpty()) {
            const bool ok = ended && m_printer->printerState() != QPrinter::Error;
            closedevice();
            return ok || fail(error, QStringLiteral("The printer \"%1\" reported an error.").arg(m_printername));
        }
        // The writer gives no word of a write that failed or fell short: the file checks each one, and
        // the printout takes the file's place only when all of it is on the disk.
        QString why;
        // The file is committed only when the painter ended; the reason from commit is added to
        // the message.
        const bool ok = ended && m_pdfout->commit(&why);
        closedevice();
        if (ok) {
            // lastfile() reports only printouts that reached the disk.
            m_lastfile = m_pdffile;
            return true;
        }
        const QString unwritten = QStringLiteral("The file \"%1\" could not be written.").arg(m_pdffile);
        return fail(error, why.isEmpty() ? unwritten : QStringLiteral("%1 %2").arg(unwritten, why));
    }

    QString lastfile() const { return m_lastfile; }

private:
    // The job's PDF writer, on a new file beside the one it replaces; false, with the reason, when the
    // file cannot be written.
    bool beginpdf(QString *error)
    {
        // WholeFile is begun only when nothing odd stands at the path, so a folder or pipe there
        // is reported in the system's words.
        m_pdffile = nextpdffile();
        m_pdfout = std::make_unique<WholeFile>(m_pdffile);
        QString why = whypdfunwritable(m_pdffile);
        if (why.isEmpty())
            m_pdfout->begin(&why);
        if (!why.isEmpty()) {
            closedevice();
            return fail(error, QStringLiteral("The file \"%1\" cannot be written: %2").arg(m_pdffile, why));
        }
        // The PDF writer writes into the WholeFile, not straight to the path.
        auto writer = std::make_unique<QPdfWriter>(m_pdfout.get());
        writer->setResolution(pdfresolution);
        writer->setPageLayout(m_layout);
        writer->setTitle(QStringLiteral("KELDO"));
        m_device = std::move(writer);
        return true;
    }

    // The device goes before the file it writes to; a file not committed is removed.
    void closedevice()
    {
        m_device.reset();
        m_printer = nullptr;
        m_pdfout.reset();
    }

    QString nextpdffile()
    {
        // The first job uses the path itself unless keepexisting is set and a file is there; later
        // jobs get "stem (n).suffix" from 2 up. For "out.pdf": job 1 writes out.pdf, job 2 "out
        // (2).pdf", or "out (3).pdf" when that exists, and m_jobs becomes 3 so the next search
        // starts there.
        ++m_jobs;
        if (m_jobs == 1 && !(m_keepexisting && QFileInfo::exists(m_pdfpath)))
            return m_pdfpath;
        if (m_jobs == 1)
            ++m_jobs;
        const QFileInfo info(m_pdfpath);
        // completeBaseName keeps the earlier dots: "a.b.pdf" gives "a.b (2).pdf".
        const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        for (int n = m_jobs;; ++n) {
            const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
            if (!QFileInfo::exists(candidate)) {
                m_jobs = n;
                return candidate;
            }
        }
    }

    QString m_printername;
    QString m_pdfpath;
    bool m_keepexisting = false;
    QString m_lastfile;
    QPageLayout m_layout;
    // The file this job writes; may differ from m_pdfpath.
    QString m_pdffile; // the job's
    std::unique_ptr<WholeFile> m_pdfout;
    std::unique_ptr<QPagedPaintDevice> m_device;
    QPrinter *m_printer = nullptr; // m_device, when it is a system printer
    QPainter m_painter;
    // Device dots per twip for the current job.
    double m_scale = 1;
    // Jobs begun, and the lowest copy number tried next.
    int m_jobs = 0;
    PrintOrientation m_orientation = PrintOrientation::Portrait;
};

namespace {

// Keeps Letter sizes so layout code still measures pages; every job is refused with a message
// pointing to the menu.
class NoPrinterBackend : public PrintBackend {
public:
    QString description() const override { return QStringLiteral("No printer"); }
    bool available() const override { return false; }
    QSizeF papersize(PrintOrientation orientation) const override { return lettersize(orientation); }
    QRectF printablearea(PrintOrientation orientation) const override { return letterprintable(orientation); }
    bool beginjob(PrintOrientation, QString *error) override
    {
        if (error)
            *error = QStringLiteral("No printer is installed. Choose a printer or a PDF file with "
                                    "File, Change Default Printer in the main window.");
        return false;
    }
    void newpage(PrintOrientation) override {}
    void drawtext(QPointF, const QString &, const QFont &) override {}
    void drawline(QPointF, QPointF) override {}
    void paint(const std::function<void(QPainter &)> &) override {}
    // Printer::enddoc skips endjob after a failed beginjob, so this is reached only by direct
    // calls.
    bool endjob(QString *) override { return false; }
};

} // namespace

// An empty name means the default printer, or failing that the first installed one; a named
// printer that is not found gives nullptr without a fallback.
std::unique_ptr<PrintBackend> systemprinterbackend(const QString &printername)
{
    QPrinterInfo info = printername.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printername);
    if (info.isNull() && printername.isEmpty()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty())
            info = all.first();
    }
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinterBackend>(info.printerName(), QString());
}

std::unique_ptr<PrintBackend> pdfbackend(const QString &path, bool keepexisting)
{
    return std::make_unique<QPrinterBackend>(QString(), path, keepexisting);
}

// Only a QPrinter backend has a last file; any other backend gives an empty string.
QString pdfbackendlastfile(const PrintBackend &backend)
{
    const auto *qt = dynamic_cast<const QPrinterBackend *>(&backend);
    return qt ? qt->lastfile() : QString();
}

std::unique_ptr<PrintBackend> noprinterbackend()
{
    return std::make_unique<NoPrinterBackend>();
}

// A PDF choice with no file name gives nullptr; a name with no suffix gets ".pdf".
std::unique_ptr<PrintBackend> backendfromprinter(const QPrinter &configured)
{
    if (configured.outputFormat() == QPrinter::PdfFormat) {
        QString path = configured.outputFileName();
        if (path.isEmpty())
            return nullptr;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        return pdfbackend(path);
    }
    return systemprinterbackend(configured.printerName());
}

namespace {

const QString pdffilekey = QStringLiteral("Settings/PrinterPdfFile");
const QString printernamekey = QStringLiteral("Settings/PrinterName");

} // namespace

// Exactly one of the two keys holds a value; the other is stored empty so restoreprinter picks the
// right kind.
void rememberprinter(const QPrinter &chosen)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KELDO"));
    const bool pdf = chosen.outputFormat() == QPrinter::PdfFormat;
    QString pdffile = pdf ? chosen.outputFileName() : QString();
    if (pdf && QFileInfo(pdffile).suffix().isEmpty())
        pdffile += QStringLiteral(".pdf"); // as backendfromprinter names it
    settings.setValue(pdffilekey, pdffile);
    settings.setValue(printernamekey, pdf ? QString() : chosen.printerName());
}

// A PDF file wins when its folder still exists, and earlier printouts are kept by numbering new
// ones. When nothing usable is stored it returns false and leaves the current backend in place.
bool restoreprinter()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KELDO"));
    const QString pdffile = settings.value(pdffilekey).toString();
    const QString printername = settings.value(printernamekey).toString();
    std::unique_ptr<PrintBackend> backend;
    if (!pdffile.isEmpty() && QFileInfo(pdffile).absoluteDir().exists())
        backend = pdfbackend(pdffile, true); // a printout of an earlier run is kept
    else if (!printername.isEmpty())
        backend = systemprinterbackend(printername);
    if (!backend)
        return false;
    setprinterbackend(std::move(backend));
    return true;
}

// Points a print dialog's QPrinter at the current choice: for PDF the file last written, or else
// the path taken from the description.
void startonprogramprinter(QPrinter &choice)
{
    const PrintBackend &current = printer().backend();
    static const QString pdfprefix = QStringLiteral("PDF file ");
    if (current.description().startsWith(pdfprefix)) {
        const QString last = pdfbackendlastfile(current);
        choice.setOutputFormat(QPrinter::PdfFormat);
        choice.setOutputFileName(last.isEmpty() ? current.description().mid(pdfprefix.size()) : last);
    } else if (current.available()) {
        choice.setPrinterName(current.description());
    }
}

// ---- the printer model ----

Printer::Printer(std::unique_ptr<PrintBackend> backend) : m_backend(std::move(backend))
{
    installfontsubstitutes();
}

Printer::~Printer() = default;

// A job left open is ended first, under QuietPrintFailures, so its failure shows no box.
void Printer::setbackend(std::unique_ptr<PrintBackend> backend)
{
    if (m_jobopen) {
        QuietPrintFailures quiet;
        enddoc();
    }
    m_backend = std::move(backend);
}

QFont Printer::font() const
{
    QFont font(m_fontname);
    // A size of 0 or less falls back to 10 points.
    font.setPointSizeF(m_fontsize > 0 ? m_fontsize : 10);
    font.setBold(m_bold);
    font.setUnderline(m_underline);
    return font;
}

QPaintDevice *Printer::twipsdevice()
{
    // An image at 1440 dots per inch makes font metrics come out in twips; it is made once and
    // kept for the process.
    static QImage *device = [] {
        auto *image = new QImage(8, 8, QImage::Format_ARGB32);
        // 1440 / 0.0254 ≈ 56693 dots per metre.
        const int dotspermetre = qRound(1440 / 0.0254);
        image->setDotsPerMeterX(dotspermetre);
        image->setDotsPerMeterY(dotspermetre);
        return image;
    }();
    return device;
}

double Printer::textwidth(const QString &text) const
{
    const QFontMetricsF metrics(font(), twipsdevice());
    double widest = 0;
    // Every line-break form counts; the widest line is the width.
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Binary search for the longest prefix that still fits with the ellipsis; when not even one
// character does, the result is empty.
QString Printer::fitwidth(const QString &text, double width) const
{
    if (textwidth(text) <= width)
        return text;
    const QString mark = QStringLiteral("\u2026");
    qsizetype low = 0, high = text.size();
    while (low < high) {
        // mid rounds up so that low = mid always moves and the loop ends.
        const qsizetype mid = (low + high + 1) / 2;
        if (textwidth(text.left(mid) + mark) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // Never split a surrogate pair.
    if (low > 0 && text.at(low - 1).isHighSurrogate())
        --low;
    return low == 0 ? QString() : text.left(low) + mark;
}

double Printer::textheight(const QString &text) const
{
    const QFontMetricsF metrics(font(), twipsdevice());
    // Empty text still counts as one line; "a\nb" is two.
    const qsizetype lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).size();
    return metrics.lineSpacing() * double(std::max<qsizetype>(1, lines));
}

// While a job is open the job's orientation holds, so changing the orientation takes effect only
// at the next page.
QSizeF Printer::papersize() const
{
    return m_backend->papersize(m_jobopen ? m_joborientation : m_orientation);
}

QRectF Printer::printablearea() const
{
    return m_backend->printablearea(m_jobopen ? m_joborientation : m_orientation);
}

double Printer::width() const
{
    return papersize().width();
}

double Printer::height() const
{
    return papersize().height();
}

double Printer::scalewidth() const
{
    return printablearea().width();
}

double Printer::scaleheight() const
{
    return printablearea().height();
}

double Printer::offsetx() const
{
    return printablearea().x();
}

double Printer::offsety() const
{
    return printablearea().y();
}

// A failed begin leaves the job open and marked failed, so later calls draw nothing and do not
// retry; enddoc then reports m_error.
bool Printer::ensurejob()
{
    if (m_jobopen)
        return !m_jobfailed;
    m_jobopen = true;
    m_jobfailed = false;
    m_error.clear();
    m_page = 1;
    m_joborientation = m_orientation;
    QString error;
    if (!m_backend->beginjob(m_orientation, &error)) {
        m_jobfailed = true;
        m_error = error.isEmpty() ? QStringLiteral("The printer cannot be used.") : error;
    }
    return !m_jobfailed;
}

void Printer::print(const QString &text, bool endline)
{
    // Every line but the last ends a line; the last ends only when endline is set. "a\nb" with
    // endline false leaves x just after b.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (qsizetype i = 0; i < lines.size(); ++i)
        printsegment(lines.at(i), endline || i + 1 < lines.size());
}

void Printer::printwrapped(const QString &text)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        QString rest = line;
        do {
            // The room left is from the current x to the right edge of the printable area; an
            // empty line prints an empty segment, which still moves down a line.
            const qsizetype taken = linebreak(rest, scalewidth() - m_x);
            printsegment(rest.left(taken), true);
            rest = rest.mid(taken);
            // Blanks at the start of a wrapped line are dropped.
            while (rest.startsWith(u' '))
                rest.remove(0, 1);
        } while (!rest.isEmpty());
    }
}

// The search starts at 1, so at least one character is taken even when none fits; this keeps
// printwrapped moving.
qsizetype Printer::linebreak(const QString &text, double width) const
{
    if (textwidth(text) <= width)
        return text.size();
    qsizetype low = 1, high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (textwidth(text.left(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    if (low < text.size() && text.at(low - 1).isHighSurrogate())
        low = low > 1 ? low - 1 : low + 1; // never split a surrogate pair
    // lastIndexOf searches back from index low, so a blank just after the fitting prefix counts.
    // "hello world" with room for 8 characters: low = 8, blank = 5, so "hello" is printed; a blank
    // at index 0 is ignored.
    const qsizetype blank = text.lastIndexOf(u' ', low);
    return blank > 0 ? blank : low;
}

void Printer::printsegment(const QString &text, bool endline)
{
    const bool drawing = ensurejob();
    const double lineheight = textheight();
    // A line that would pass the bottom goes to a new page, but never from the top of a page, so a
    // line taller than the page still prints.
    if (m_autopagebreak && m_y > 0 && m_y + lineheight > scaleheight())
        newpage();
    // When the job failed, the position still advances, so layout stays the same.
    if (drawing && !text.isEmpty())
        m_backend->drawtext(QPointF(m_x, m_y), text, font());
    if (endline) {
        m_x = 0;
        m_y += lineheight;
    } else {
        m_x += textwidth(text);
    }
}

// The current position moves to the line's end point.
void Printer::line(double x1, double y1, double x2, double y2)
{
    if (ensurejob())
        m_backend->drawline(QPointF(x1, y1), QPointF(x2, y2));
    m_x = x2;
    m_y = y2;
}

// The new page takes the orientation set now; x and y go back to the top-left.
void Printer::newpage()
{
    const bool drawing = ensurejob();
    ++m_page;
    m_joborientation = m_orientation;
    if (drawing)
        m_backend->newpage(m_orientation);
    m_x = 0;
    m_y = 0;
}

void Printer::paint(const std::function<void(QPainter &)> &draw)
{
    if (ensurejob())
        m_backend->paint(draw);
}

// With no job open there is nothing to end. After a failed begin, endjob is not called and begin's
// message is reported; the state is reset whether it succeeded or not.
bool Printer::enddoc()
{
    if (!m_jobopen)
        return true;
    bool ok = !m_jobfailed;
    if (ok) {
        QString error;
        ok = m_backend->endjob(&error);
        if (!ok)
            m_error = error.isEmpty() ? QStringLiteral("The printout could not be finished.") : error;
    }
    m_jobopen = false;
    m_jobfailed = false;
    m_page = 0;
    m_x = 0;
    m_y = 0;
    if (!ok && quietcount == 0)
        errorbox(QStringLiteral("Nothing was printed. %1").arg(m_error));
    return ok;
}

// Errors are shown again once every QuietPrintFailures has been destroyed.
QuietPrintFailures::QuietPrintFailures()
{
    ++quietcount;
}

QuietPrintFailures::~QuietPrintFailures()
{
    --quietcount;
}

namespace {
std::unique_ptr<Printer> &theprinter()
{
    static std::unique_ptr<Printer> instance;
    return instance;
}
} // namespace

// Made on first use with the default system printer, or the no-printer backend when none is
// installed.
Printer &printer()
{
    auto &instance = theprinter();
    if (!instance) {
        std::unique_ptr<PrintBackend> backend = systemprinterbackend();
        if (!backend)
            backend = noprinterbackend();
        instance = std::make_unique<Printer>(std::move(backend));
    }
    return *instance;
}

// Before the first use the backend becomes the new Printer's; afterwards any open job is ended
// quietly first.
void setprinterbackend(std::unique_ptr<PrintBackend> backend)
{
    auto &instance = theprinter();
    if (!instance)
        instance = std::make_unique<Printer>(std::move(backend));
    else
        instance->setbackend(std::move(backend));
}

// Runs once; maps these font names to the Liberation fonts for lookup where the named fonts are
// not installed.
void installfontsubstitutes()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

// Converts millimetres to twips through twipspermm, working in float.
void setprintx(double x)
{
    printer().setcurrentx(float(x) * twipspermm);
}

void setprinty(double y)
{
    printer().setcurrenty(float(y) * twipspermm);
}

void setprintxy(double x, double y)
{
    setprintx(x);
    setprinty(y);
}

void printline(double x1, double y1, double x2, double y2)
{
    // All four coordinates go from millimetres to twips the same way as setprintx.
    printer().line(float(x1) * twipspermm, float(y1) * twipspermm, float(x2) * twipspermm, float(y2) * twipspermm);
}

} // namespace keldo
