// How the small windows and boxes look and where they open: message boxes wide enough for their
// titles, password boxes masked with "*", calendars starting on Sunday, the print-setup dialog, and
// windows placed near their opener, never against a screen edge.

#include "core/storage/sharedstate.h"
#include "core/ui/choosedate.h"
#include "core/ui/dialogs.h"
#include "core/ui/filedialog.h"
#include "core/ui/printsetup.h"
#include "core/ui/screenfit.h"
#include "core/ui/zipcode.h"
#include "correspondence/labels.h"
#include "correspondence/letter.h"
#include "correspondence/printaddress.h"
#include "correspondence/wordprocessor/frmmain.h"
#include "office/instructions.h"
#include "office/paymentcalculator.h"
#include "office/preferenceswindow.h"
#include "office/security.h"
#include "scheduling/appointment.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/planner.h"
#include "sold/graph.h"
#include "support/programfolder.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <map>

using namespace keldo;
using keldo::test::ProgramFolder;

// A Qt Test class whose private slots each run as a test, and each slot ending in _data fills a
// table whose rows QFETCH reads in the slot of the same name. The placement, keptinside and
// fittedsize tests call the screen-fitting functions with fixed screen rectangles, so their
// results do not depend on the machine. The other tests build real windows, show them, and check
// them against the primary or owning screen's available geometry. Most tests first create a
// ProgramFolder and use its sql, path and dialogs. Several save screenshots to the temporary
// folder, and these are never compared.
class tst_smallwindows : public QObject {
    Q_OBJECT

private slots:
    // The titles that were cut to "..." in narrow boxes over short texts.
    void messageboxfitsitstitle_data()
    {
        // Each row pairs a title with a very short text, so the text alone would give only a
        // narrow box.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("Payment") << "Payment"
                                 << "0";
        QTest::newRow("Message") << "Message"
                                 << "Saved";
        QTest::newRow("Error Message") << "Error Message"
                                       << "Bad";
        QTest::newRow("Search Results") << "Search Results"
                                        << "1 Records Found";
        QTest::newRow("Are You Sure?") << "Are You Sure?"
                                       << "Delete?";
    }
    void messageboxfitsitstitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The box is held by a smart pointer and is deleted when the test row ends.
        const auto box = newmessagebox(nullptr, QMessageBox::Question, title, text,
                                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        box->show();
        // Waiting for exposure makes width() the laid-out width rather than a size from before the
        // box was shown.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QFont bold = QApplication::font();
        bold.setBold(true);
        // A box narrower than titlebarwidth(title) would let the window manager elide the title.
        QVERIFY(box->width() >= titlebarwidth(title));
        // This guards titlebarwidth against returning only the text width. For example, a title
        // whose bold advance is 60 pixels needs a result above 160.
        QVERIFY(titlebarwidth(title) > QFontMetrics(bold).horizontalAdvance(title) + 100); // room for the buttons
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(box->text(), text);
        // The file name takes the data tag, for example keldo-box-Payment.png, so each row keeps
        // its own image.
        box->grab().save(QDir::temp().filePath(QStringLiteral("keldo-box-%1.png").arg(QTest::currentDataTag())));
    }

    void passwordboxesshowstars()
    {
        ProgramFolder folder;
        // The database change is made before the security window is constructed.
        folder.sql("database.mdb", "UPDATE preference_table SET p_passwordprotect = 1");
        security start;
        auto *password = start.findChild<QLineEdit *>("password");
        // keyClicks types through key events. text() keeps the plain characters while
        // displayText() shows one star for each character.
        QTest::keyClicks(password, "abc");
        QCOMPARE(password->text(), QString("abc"));
        QCOMPARE(password->displayText(), QString("***"));

        // Text set from code is masked too: six characters give six stars.
        preferences &prefs = form<preferences>();
        auto *stored = prefs.findChild<QLineEdit *>("thepassword");
        stored->setText("secret");
        QCOMPARE(stored->displayText(), QString("******"));
        start.grab().save(QDir::temp().filePath("keldo-password.png"));
    }

    void calendarsstartonsunday()
    {
        ProgramFolder folder;
        // QCalendarWidget takes its first day of the week from the default locale when it is
        // built, so a German default would give Monday unless the windows set Sunday themselves.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // a Monday-first locale
        choosedate picker;
        generalmessagecreate &scheduler = *showscheduler(MessageType::generalreminder);
        // The C locale is restored right after both windows are constructed so later tests are
        // unaffected. The calendars keep the value they were built with.
        QLocale::setDefault(QLocale::c());
        QList<QCalendarWidget *> calendars = picker.findChildren<QCalendarWidget *>();
        calendars << scheduler.findChildren<QCalendarWidget *>();
        // Requiring exactly two calendars stops the loop from passing with nothing to check if a
        // search finds none.
        QCOMPARE(calendars.size(), 2);
        for (const QCalendarWidget *calendar : calendars)
            QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
        picker.grab().save(QDir::temp().filePath("keldo-calendar.png"));
    }

    // The print-setup dialog starts on the printer's choice; OK writes a PDF choice back only
    // with a file; nothing is printed.
    void printsetupchoosesapdffile()
    {
        ProgramFolder folder;
        const QString pdf = folder.path() + "/out.pdf";
        // A printer already set to PDF with a file should make the dialog open on the PDF entry,
        // showing that file in native separators.
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printsetup dialog(&printer);
        QCOMPARE(dialog.windowTitle(), QString("Print Setup"));
        QCOMPARE(dialog.okbutton->text(), QString("OK"));
        QCOMPARE(dialog.printername->currentText(), printsetup::pdfentry());
        QCOMPARE(dialog.pdffile->text(), QDir::toNativeSeparators(pdf));
        // The PDF entry is the last item in the printer list.
        QCOMPARE(dialog.printername->itemText(dialog.printername->count() - 1), printsetup::pdfentry());
        dialog.grab().save(QDir::temp().filePath("keldo-printsetup.png"));

        // With the file cleared, OK must be disabled, because a PDF choice is only accepted with a
        // file.
        dialog.pdffile->clear();
        QVERIFY(!dialog.okbutton->isEnabled());
        // This queues the path that the next file prompt returns, so Browse fills the field
        // without user input.
        folder.dialogs().answers.enqueue(folder.path() + "/other.pdf");
        dialog.browse->click();
        QVERIFY(dialog.okbutton->isEnabled());
        dialog.okbutton->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(printer.outputFileName(), folder.path() + "/other.pdf");
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        // Accepting only writes the choice back to the printer, so no PDF file is created.
        QVERIFY(!QFile::exists(folder.path() + "/other.pdf"));
        // Exactly one prompt was shown, titled "PDF File: ".
        QCOMPARE(folder.dialogs().texts(), QStringList{"PDF File: "});
    }

    // Where a window of a size lands: over its opener, or centred, and always inside the area.
    void placement_data()
    {
        QTest::addColumn<QRect>("opener");
        QTest::addColumn<QRect>("placed");
        // A null rectangle means there is no opener.
        const QRect none;
        // The window is centred in 800x600: ((800-200)/2, (600-100)/2) = (300, 250).
        QTest::newRow("no opener: centred") << none << QRect(300, 250, 200, 100);
        // The opener's centre (300, 250) minus half of 200x100 gives (200, 200).
        QTest::newRow("centred over the opener") << QRect(100, 100, 400, 300) << QRect(200, 200, 200, 100);
        // Centring gives x = 750 - 100 = 650, but 650 + 200 passes 800, so x is clamped to 600. y
        // = 150 - 50 = 100 fits.
        QTest::newRow("opener at the right edge") << QRect(700, 100, 100, 100) << QRect(600, 100, 200, 100);
        // Centring gives (-75, 525). x is clamped up to 0, and y is clamped to 600 - 100 = 500.
        QTest::newRow("opener at the bottom left") << QRect(0, 550, 50, 50) << QRect(0, 500, 200, 100);
        // Centring gives (-300, -150), and both are clamped to 0.
        QTest::newRow("opener partly off the screen") << QRect(-300, -200, 200, 200) << QRect(0, 0, 200, 100);
    }
    void placement()
    {
        QFETCH(QRect, opener);
        QFETCH(QRect, placed);
        QCOMPARE(keldo::placement(QSize(200, 100), opener, QRect(0, 0, 800, 600)), placed);
    }

    // A window being shown is moved only as far as it must to lie wholly on a 1024x768 screen.
    void keptinside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("inside: stays") << QRect(10, 20, 600, 500) << QRect(10, 20, 600, 500);
        // 400 + 500 = 900 overruns 768 by 132, so y becomes 268.
        QTest::newRow("below the bottom: up") << QRect(100, 400, 600, 500) << QRect(100, 268, 600, 500);
        // 700 + 600 = 1300 overruns 1024 by 276, so x becomes 424.
        QTest::newRow("past the right: left") << QRect(700, 0, 600, 500) << QRect(424, 0, 600, 500);
        // x = 1024 - 200 = 824 and y = 768 - 100 = 668.
        QTest::newRow("past both: up and left") << QRect(900, 700, 200, 100) << QRect(824, 668, 200, 100);
        // A 900-pixel height cannot fit in 768, so the top goes to 0 rather than the bottom to the
        // edge.
        QTest::newRow("taller than the screen: top at the top") << QRect(50, 100, 600, 900) << QRect(50, 0, 600, 900);
        // Negative coordinates are raised to the area's top-left corner.
        QTest::newRow("above and left of it: back in") << QRect(-30, -40, 200, 100) << QRect(0, 0, 200, 100);
    }
    void keptinside()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, kept);
        QCOMPARE(keldo::keptinside(frame, QRect(0, 0, 1024, 768)), kept);
    }

    // A window too large for a 1024x768 screen is shrunk, frame included, but never below its minimum.
    void fittedsize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("fitted");
        // A zero minimum puts no floor on the result.
        const QSize none(0, 0);
        QTest::newRow("fits: kept") << QSize(980, 560) << none << QSize(980, 560);
        // Height 830 + 30 of frame = 860 > 768, so the client height becomes 768 - 30 = 738. Width
        // 1000 + 8 = 1008 fits.
        QTest::newRow("too tall: frame's foot on the area's") << QSize(1000, 830) << none << QSize(1000, 738);
        // 1200 + 8 > 1024, so the width becomes 1024 - 8 = 1016.
        QTest::newRow("too wide") << QSize(1200, 700) << none << QSize(1016, 700);
        QTest::newRow("both") << QSize(1220, 800) << none << QSize(1016, 738);
        // The minimum width of 1100 beats the fitted 1016. The minimum height of 400 is below 738,
        // so 738 stays.
        QTest::newRow("minimum wins") << QSize(1220, 800) << QSize(1100, 400) << QSize(1100, 738);
    }
    void fittedsize()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QFETCH(QSize, fitted);
        // A title bar of 26 pixels and borders of 4 on each side.
        QCOMPARE(keldo::fittedsize(size, QSize(8, 30), minimum, QRect(0, 0, 1024, 768)), fitted);
    }

    // The zip-code window offered by a city look-up opens over the listing window that asked.
    void zipcodewindowopensnearitsopener()
    {
        ProgramFolder folder;
        QWidget opener;
        const QRect available = opener.screen()->availableGeometry();
        // The opener sits in the bottom-right corner, so centring over it would push the window
        // past the edges. The checks need it both on screen and still overlapping the opener.
        opener.setGeometry(available.right() - 300, available.bottom() - 200, 300, 200);
        opener.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opener));
        zipcode &window = showzipcode(&opener);
        QVERIFY(available.contains(window.frameGeometry()));
        QVERIFY(window.frameGeometry().intersects(opener.frameGeometry()));
        window.close();
    }

    // The file dialogs (Load Letter, the word processor's Open, Save and Save As, Import Listings) show
    // the Size, Type and Date Modified of their files whole, and open wholly on the screen.
    void filedialogshowscolumns_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("save");
        QTest::newRow("open, every file") << allfilesfilter() << false;
        QTest::newRow("save, every file") << allfilesfilter() << true;
        QTest::newRow("import") << QStringLiteral("Comma-separated values (*.csv);;All Files (*)") << false;
    }
    void filedialogshowscolumns()
    {
        QFETCH(QString, filter);
        QFETCH(bool, save);
        ProgramFolder folder;
        QTemporaryDir files;
        // A subfolder and two files of 749 bytes give the Size, Type and Date Modified columns
        // content in every row.
        QVERIFY(QDir(files.path()).mkdir(QStringLiteral("Old Letters")));
        for (const char *name : {"Thank You.rtf", "listings.csv"}) {
            QFile file(QDir(files.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(749, 'x'));
        }
        const std::unique_ptr<QFileDialog> dialog =
            newfiledialog(nullptr, QStringLiteral("Open"), files.path(), filter, save);
        // "treeView" is the detail list of Qt's widget-based file dialog. A native dialog has no
        // such child and fails here.
        auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(list);
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The file system model fills rows asynchronously. This waits until at least one row has a
        // non-empty Size column, which is column 1.
        const auto sizesshown = [list] {
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                if (!list->model()->index(row, 1, root).data().toString().isEmpty())
                    return true;
            return false;
        };
        QTRY_VERIFY(sizesshown());
        const QRect available = dialog->screen()->availableGeometry();
        // This check runs after the rows are filled, because the dialog may resize once the
        // columns are measured.
        QVERIFY(available.contains(dialog->frameGeometry()));
        // The dialog measures the rows once they are laid out.
        QHeaderView *header = list->header();
        // Columns 1 to 3 are Size, Type and Date Modified. The cast calls the public base
        // declaration of sizeHintForColumn, and virtual dispatch still reaches the tree view's
        // version.
        for (int column = 1; column <= 3; ++column)
            QTRY_VERIFY2(header->sectionSize(column)
                             >= static_cast<QAbstractItemView *>(list)->sizeHintForColumn(column),
                         qPrintable(QString("column %1").arg(column)));
        // A scroll range of 0 means all columns fit the width without horizontal scrolling.
        QTRY_COMPARE(list->horizontalScrollBar()->maximum(), 0);
    }

    // A window placed past the screen's corner (left there on a larger screen, or a word processor
    // placement saved on a monitor since removed) opens wholly on the screen again; one larger than
    // the screen opens with its top-left corner on it.
    void windowsopenonscreen_data()
    {
        QTest::addColumn<QString>("window");
        // Each name is both the row's data tag and its key in the open map below.
        for (const char *name : {"label", "letter", "printaddress", "graph", "instructions", "paymentcalculator",
                                 "preferences", "planner", "wordprocessor", "appointment"})
            QTest::newRow(name) << QString(name);
    }
    void windowsopenonscreen()
    {
        QFETCH(QString, window);
        ProgramFolder folder;
        QTemporaryDir settings;
        // User-scope settings are pointed at a temporary folder, so the saved word-processor
        // position stays out of the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        const QRect available = QApplication::primaryScreen()->availableGeometry();
        // This point is 500 pixels right of and 400 pixels below the available area's bottom-right
        // corner, wholly off screen.
        const QPoint faraway = available.bottomRight() + QPoint(500, 400);
        // Moving before showing leaves it to the window's own show handling to bring it back on
        // screen.
        const auto placed = [&](QWidget &w) -> QWidget & {
            w.move(faraway);
            w.show();
            return w;
        };
        const std::map<QString, std::function<QWidget &()>> open{
            {"label", [&]() -> QWidget & { return placed(form<label>()); }},
            {"letter", [&]() -> QWidget & { return placed(form<letter>()); }},
            {"printaddress", [&]() -> QWidget & { return placed(form<printaddress>()); }},
            {"graph", [&]() -> QWidget & { return placed(form<graph>()); }},
            {"appointment", [&]() -> QWidget & { return placed(form<appointment>()); }},
            {"instructions", [&]() -> QWidget & { return placed(form<instructions>()); }},
            {"paymentcalculator", [&]() -> QWidget & { return placed(form<paymentcalculator>()); }},
            {"preferences", [&]() -> QWidget & { return placed(form<preferences>()); }},
            {"planner",
             [&]() -> QWidget & {
                 // The planner is moved before showplanner, since that call is what shows it for
                 // the given date.
                 form<planner>().move(faraway);
                 showplanner(QDate(2025, 6, 16));
                 return form<planner>();
             }},
            {"wordprocessor", [&]() -> QWidget & {
                 QSettings saved(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KELDO"));
                 saved.beginGroup(QStringLiteral("Settings"));
                 // Positions of 60000 and 45000 are saved as strings, far beyond any screen.
                 saved.setValue(QStringLiteral("MainLeft"), QStringLiteral("60000"));
                 saved.setValue(QStringLiteral("MainTop"), QStringLiteral("45000"));
                 // sync writes the values out before openwordprocessor is called.
                 saved.sync();
                 openwordprocessor();
                 return form<frmMain>();
             }}};
        // at() would throw on an unknown name. Every data row has a matching key.
        QWidget &shown = open.at(window)();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        const QRect frame = shown.frameGeometry();
        // Even a window larger than the screen must have its top-left corner on it.
        QVERIFY2(available.contains(frame.topLeft()), qPrintable(QString("at %1,%2").arg(frame.x()).arg(frame.y())));
        // Full containment is only required when the frame is no larger than the available area.
        if (frame.width() <= available.width() && frame.height() <= available.height())
            QVERIFY2(available.contains(frame), qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                                               .arg(frame.x())
                                                               .arg(frame.y())
                                                               .arg(frame.width())
                                                               .arg(frame.height())
                                                               .arg(available.width())
                                                               .arg(available.height())));
        shown.close();
    }
};

// QTEST_MAIN creates the QApplication and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_smallwindows)
#include "tst_smallwindows.moc"
