#pragma once

// The program's printer: one object for the whole run, driven like a pen on paper. Positions are
// twips (1440 per inch) from the top-left corner of the printable area. A print job starts with the
// first drawing call and ends with enddoc(); font and orientation settings outlive the jobs.
// Where the pages go is a backend: the system printer, a PDF file, or a recording for tests.

#include <QFont>
#include <QPicture>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QPrinter;

namespace keldo {

enum class PrintOrientation { Portrait = 1, Landscape = 2 };

// Twips per millimetre for the millimetre routines (not 1440 / 25.4: printouts were laid out with it).
inline constexpr float twipspermm = 56.7f;

class PrintBackend {
public:
    virtual ~PrintBackend();
    // A short description for the user ("PDF file /tmp/x.pdf", a printer's name).
    virtual QString description() const = 0;
    // False only for the stand-in used when the system has no printer at all.
    virtual bool available() const { return true; }
    // Full paper size, and the printable area within it, in twips.
    virtual QSizeF papersize(PrintOrientation orientation) const = 0;
    virtual QRectF printablearea(PrintOrientation orientation) const = 0;

    // The job's first page starts with beginjob; false with *error set when the device cannot be used.
    virtual bool beginjob(PrintOrientation orientation, QString *error) = 0;
    virtual void newpage(PrintOrientation orientation) = 0;
    // The text's cell (not its baseline) starts at topleft; twips from the printable area's corner.
    virtual void drawtext(QPointF topleft, const QString &text, const QFont &font) = 0;
    virtual void drawline(QPointF from, QPointF to) = 0;
    // Free drawing on the current page: the painter's units are twips, origin at the printable corner.
    virtual void paint(const std::function<void(QPainter &)> &draw) = 0;
    virtual bool endjob(QString *error) = 0;
};

// Pages recorded as operations with exact positions, for tests.
struct PrintOperation {
    enum Kind { Begin, Text, Line, NewPage, Paint, End };
    Kind kind = Text;
    int page = 0; // 1-based page of the job
    QPointF at;   // text top-left, line start
    QPointF to;   // line end
    QString text;
    QString fontname;
    double fontsize = 0;
    bool bold = false;
    bool underline = false;
    PrintOrientation orientation = PrintOrientation::Portrait;
    QRectF bounds;    // painted area of a Paint operation, twips
    QPicture picture; // what a Paint operation drew, in twips
};

class RecordingBackend : public PrintBackend {
public:
    // US Letter with a quarter inch unprintable on each side, like a common office printer.
    RecordingBackend();
    QString description() const override;
    QSizeF papersize(PrintOrientation orientation) const override;
    QRectF printablearea(PrintOrientation orientation) const override;
    bool beginjob(PrintOrientation orientation, QString *error) override;
    void newpage(PrintOrientation orientation) override;
    void drawtext(QPointF topleft, const QString &text, const QFont &font) override;
    void drawline(QPointF from, QPointF to) override;
    void paint(const std::function<void(QPainter &)> &draw) override;
    bool endjob(QString *error) override;

    // Every operation of every job, in order.
    std::vector<PrintOperation> operations;
    int jobs = 0;
    // Set to make the next beginjob fail with this text.
    QString failnextjob;

private:
    int m_page = 0;
    PrintOrientation m_orientation = PrintOrientation::Portrait;
};

// A backend for the named system printer (empty: the system's default printer); nullptr when the
// system has no such printer.
std::unique_ptr<PrintBackend> systemprinterbackend(const QString &printername = QString());
// A backend writing each job to a PDF file: the first job to path, later jobs of the run to
// "name (2).pdf", "name (3).pdf"... so no earlier printout is overwritten.
// keepexisting: the first job, too, leaves a file already at path alone.
std::unique_ptr<PrintBackend> pdfbackend(const QString &path, bool keepexisting = false);
// The path the PDF backend wrote its latest job to (empty for other backends).
QString pdfbackendlastfile(const PrintBackend &backend);
// Used when no printer exists and none was chosen: every job fails with a clear text.
std::unique_ptr<PrintBackend> noprinterbackend();
// The backend a print dialog chose: its system printer, or its PDF file. nullptr when neither.
std::unique_ptr<PrintBackend> backendfromprinter(const QPrinter &configured);
// Sets a print dialog's printer to the program's printer (its PDF file included), so the dialog
// starts where the program prints.
void startonprogramprinter(QPrinter &choice);
// The printer chosen with Change Default Printer outlives the run, as a system default printer does
// (per-user settings). restoreprinter makes it the program's printer again; false, changing nothing,
// when nothing was chosen or the chosen printer or PDF folder is gone.
void rememberprinter(const QPrinter &chosen);
bool restoreprinter();

class Printer {
public:
    explicit Printer(std::unique_ptr<PrintBackend> backend);
    ~Printer();
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

    // Replaces where pages go; an open job is ended first. Font and orientation stay.
    void setbackend(std::unique_ptr<PrintBackend> backend);
    PrintBackend &backend() const { return *m_backend; }

    QString fontname() const { return m_fontname; }
    void setfontname(const QString &name) { m_fontname = name; }
    double fontsize() const { return m_fontsize; }
    void setfontsize(double points) { m_fontsize = points; }
    bool fontbold() const { return m_bold; }
    void setfontbold(bool on) { m_bold = on; }
    bool fontunderline() const { return m_underline; }
    void setfontunderline(bool on) { m_underline = on; }
    // Takes effect at the next job, or at the next page of an open job.
    PrintOrientation orientation() const { return m_orientation; }
    void setorientation(PrintOrientation orientation) { m_orientation = orientation; }
    // Off: every line is drawn where the position says, even past the bottom; pages come only from
    // newpage(). For printouts laid out on preprinted sheets (labels, envelopes).
    bool autopagebreak() const { return m_autopagebreak; }
    void setautopagebreak(bool on) { m_autopagebreak = on; }

    double currentx() const { return m_x; }
    double currenty() const { return m_y; }
    void setcurrentx(double twips) { m_x = twips; }
    void setcurrenty(double twips) { m_y = twips; }

    // Prints text at the current position. Ending the line moves down one text height and back to
    // the left edge; staying on it moves right by the text's width. Line breaks inside the text
    // start new lines. A line that would pass the bottom of the printable area goes to a new page,
    // unless automatic page breaks are off (see ManualPageBreaks).
    void print(const QString &text, bool endline = true);
    void printstay(const QString &text) { print(text, false); }
    // As print(), but a line too long for the rest of the printable width goes on at the left edge of
    // the next line, broken after a word where one fits (inside a word only when none does).
    void printwrapped(const QString &text);
    void emptyline() { print(QString(), true); }
    // A line between two points; the current position moves to its end.
    void line(double x1, double y1, double x2, double y2);
    void newpage();
    // Free drawing on the current page (see PrintBackend::paint); starts the job when needed.
    void paint(const std::function<void(QPainter &)> &draw);
    // Ends the job, which sends it to its device. False when the job failed at any point; the
    // failure is shown to the user unless a QuietPrintFailures is alive, and kept in lasterror().
    bool enddoc();
    bool jobopen() const { return m_jobopen; }
    int page() const { return m_page; }
    QString lasterror() const { return m_error; }

    // Paper and printable sizes for the current orientation, twips.
    double width() const;
    double height() const;
    double scalewidth() const;
    double scaleheight() const;
    // Unprintable left and top margins, twips.
    double offsetx() const;
    double offsety() const;

    // The current font's extent in twips (height: one line advance; more lines add up).
    double textwidth(const QString &text) const;
    double textheight(const QString &text = QString()) const;
    // The text cut to fit width twips in the current font, marked with an ellipsis when cut, so it
    // never prints over what stands beside it.
    QString fitwidth(const QString &text, double width) const;
    QFont font() const;

    // A device of 1440 dots per inch, so that layouts made on it measure in twips.
    static QPaintDevice *twipsdevice();

private:
    bool ensurejob();
    void printsegment(const QString &text, bool endline);
    // How much of text a printed line of width twips takes: up to a blank when the whole does not
    // fit, at least one character.
    qsizetype linebreak(const QString &text, double width) const;
    // The sizes of the page being printed, or of the next job's first page.
    QSizeF papersize() const;
    QRectF printablearea() const;

    std::unique_ptr<PrintBackend> m_backend;
    QString m_fontname = QStringLiteral("Arial");
    double m_fontsize = 10;
    bool m_bold = false;
    bool m_underline = false;
    bool m_autopagebreak = true;
    PrintOrientation m_orientation = PrintOrientation::Portrait;
    PrintOrientation m_joborientation = PrintOrientation::Portrait;
    double m_x = 0;
    double m_y = 0;
    bool m_jobopen = false;
    bool m_jobfailed = false;
    int m_page = 0;
    QString m_error;
};

// While one is alive, enddoc() leaves reporting a failed job to its caller.
class QuietPrintFailures {
public:
    QuietPrintFailures();
    ~QuietPrintFailures();
    QuietPrintFailures(const QuietPrintFailures &) = delete;
    QuietPrintFailures &operator=(const QuietPrintFailures &) = delete;
};

// Automatic page breaks off while one is alive; the earlier setting comes back after.
class ManualPageBreaks {
public:
    explicit ManualPageBreaks(Printer &printer) : m_printer(printer), m_was(printer.autopagebreak())
    {
        printer.setautopagebreak(false);
    }
    ~ManualPageBreaks() { m_printer.setautopagebreak(m_was); }
    ManualPageBreaks(const ManualPageBreaks &) = delete;
    ManualPageBreaks &operator=(const ManualPageBreaks &) = delete;

private:
    Printer &m_printer;
    bool m_was;
};

// The program's printer. Created on first use on the system's default printer, or on a printer
// that fails every job with a clear message when the system has none.
Printer &printer();
// The program's printer from now on (Change Default Printer, tests).
void setprinterbackend(std::unique_ptr<PrintBackend> backend);

// Makes "Arial", "Times New Roman" and "Courier New" resolve to the metric-compatible Liberation
// fonts shipped with the program. Safe to call more than once.
void installfontsubstitutes();

// Millimetre positioning and lines on the program's printer.
void setprintx(double x);
void setprinty(double y);
void setprintxy(double x, double y);
void printline(double x1, double y1, double x2, double y2);

} // namespace keldo
