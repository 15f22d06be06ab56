// The record windows on the smallest screen the program is made for (the tests run on a 1024x768
// screen): each opens wholly on it, its record view fits beside a title bar and a panel without
// scrolling, and a record view larger than the window scrolls, so every box stays reachable.

#include "addressbook/addressbook.h"
#include "core/recordwindow/recordwindow.h"
#include "core/storage/sharedstate.h"
#include "core/ui/screenfit.h"
#include "listings/listings.h"
#include "programfolder.h"
#include "prospects/prospect.h"
#include "sold/sold.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace keldo;
using test::ProgramFolder;

namespace {

// What a desktop takes from a 1024x768 screen besides the window's inside: a panel and a title bar.
constexpr int panel = 30;
constexpr int titlebar = 30;

RecordWindow &openwindow(const QString &name)
{
    if (name == QLatin1String("listings"))
        return form<listings>();
    if (name == QLatin1String("prospect"))
        return form<prospect>();
    if (name == QLatin1String("sold"))
        return form<sold>();
    return form<addressbook>();
}

bool shownwhole(const QWidget *box, const QScrollArea *scroll)
{
    const QRect place(box->mapTo(scroll->viewport(), QPoint(0, 0)), box->size());
    return scroll->viewport()->rect().contains(place);
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordwindows_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"listings", "prospect", "sold", "addressbook"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void recordwindows()
    {
        QFETCH(QString, name);
        ProgramFolder folder;
        RecordWindow &w = openwindow(name);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect available = w.screen()->availableGeometry();
        QCOMPARE(available.size(), QSize(1024, 768));
        QVERIFY(available.contains(w.frameGeometry()));
        const int inside = available.height() - panel - titlebar - w.menuBar()->sizeHint().height();
        const int margins = w.centralWidget()->layout()->contentsMargins().top()
                            + w.centralWidget()->layout()->contentsMargins().bottom();
        QVERIFY2(w.recordframe()->minimumSizeHint().height() + margins <= inside,
                 qPrintable(QString::number(w.recordframe()->minimumSizeHint().height())));
        QVERIFY(w.recordframe()->minimumSizeHint().width() + 2 * margins <= available.width());
        w.unload(false);
    }

    // The screen's work area known only after the show (a window manager that started just before the
    // program publishes it late) or changed later: each record window fits it again, and grows back
    // towards the size it was shown at when the area grows again.
    void refitsafterworkareachanges_data() { recordwindows_data(); }
    void refitsafterworkareachanges()
    {
        QFETCH(QString, name);
        ProgramFolder folder;
        RecordWindow &w = openwindow(name);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QScreen *screen = w.screen();
        const QRect full = screen->availableGeometry();
        const QSize shown = w.size();
        const QRect smaller(40, 60, 920, 600);
        emit screen->availableGeometryChanged(smaller);
        QVERIFY2(smaller.contains(w.frameGeometry()), qPrintable(QString("%1x%2 at %3,%4")
                                                                     .arg(w.frameGeometry().width())
                                                                     .arg(w.frameGeometry().height())
                                                                     .arg(w.frameGeometry().x())
                                                                     .arg(w.frameGeometry().y())));
        emit screen->availableGeometryChanged(full);
        QVERIFY(full.contains(w.frameGeometry()));
        QCOMPARE(w.size(), shown);
        w.unload(false);
    }

    // A window the program resizes past the screen's edge after the show is fitted again.
    void refitsafterprogramresize()
    {
        ProgramFolder folder;
        listings &w = form<listings>();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect available = w.screen()->availableGeometry();
        w.resize(1300, 900);
        QVERIFY(available.contains(w.frameGeometry()));
        w.unload(false);
    }

    // A move the program makes itself, while another window has the focus, is no move of the user's:
    // the fitting goes on.
    void refitsafterprogrammove()
    {
        QWidget w;
        w.resize(500, 400);
        fitonscreenwhenshown(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        w.move(300, 200);
        QApplication::processEvents();
        const QRect smaller(40, 60, 700, 500);
        emit w.screen()->availableGeometryChanged(smaller);
        QVERIFY(smaller.contains(w.frameGeometry()));
    }

    // A move or resize that the program did not make (the user's drag or the window manager's) ends the
    // fitting, whichever window has the focus: the window stays where it was put, even partly off the
    // screen, and no later event of the show pulls it back.
    void staysasthewindowsystemputit_data()
    {
        QTest::addColumn<bool>("otheractive");
        QTest::addColumn<QRect>("put"); // where the window system puts the window's inside
        QTest::newRow("moved past the right edge, itself active") << false << QRect(823, 100, 500, 400);
        QTest::newRow("moved past the right edge, another window active") << true << QRect(823, 100, 500, 400);
        QTest::newRow("made taller than the screen, another window active") << true << QRect(100, 100, 500, 700);
    }
    void staysasthewindowsystemputit()
    {
        QFETCH(bool, otheractive);
        QFETCH(QRect, put);
        QWidget w;
        w.setWindowTitle(QStringLiteral("fitted"));
        w.resize(500, 400);
        w.move(100, 100);
        fitonscreenwhenshown(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget other;
        other.setWindowTitle(QStringLiteral("other"));
        other.resize(200, 100);
        QWidget &active = otheractive ? other : w;
        active.show();
        QVERIFY(QTest::qWaitForWindowExposed(&active));
        active.activateWindow();
        QTRY_VERIFY(active.isActiveWindow());
        QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));

        w.windowHandle()->setGeometry(put);
        QTRY_COMPARE(w.geometry(), put);
        // What the window system sends next: paints, exposure, a change of focus.
        w.update();
        QApplication::processEvents();
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        w.repaint();
        QApplication::processEvents();
        QCOMPARE(w.geometry(), put);
    }

    // Each date box shows the longest date the reader takes, and a date with its time of day, whole
    // while it is typed: none scrolls its first letters out of sight.
    void dateboxesshowthelongestdate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        const std::pair<const char *, std::vector<const char *>> boxes[] = {
            {"listings", {"datelisted", "dateexpires", "datelastcontact", "birthday", "co_birthday"}},
            {"prospect", {"dateacquired", "dateinmarket", "datelastcontact", "datenextcontact", "birthday"}},
            {"sold", {"datesold", "datelastcontact", "datenextcontact", "birthday", "co_birthday"}},
        };
        for (const auto &[name, names] : boxes)
            for (const char *box : names)
                QTest::addRow("%s %s", name, box) << QString::fromLatin1(name) << QString::fromLatin1(box);
    }
    void dateboxesshowthelongestdate()
    {
        QFETCH(QString, name);
        QFETCH(QString, box);
        ProgramFolder folder;
        RecordWindow &w = openwindow(name);
        w.showformbuttons();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *edit = qobject_cast<QLineEdit *>(w.box(box));
        QVERIFY(edit);
        const auto caret = [edit] { return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(); };
        for (const QString &typed : {QStringLiteral("September 28, 2025"), QStringLiteral("12/28/2025 10:38 PM")}) {
            edit->clear();
            edit->grab(); // a line edit scrolls its text as it paints
            const int start = caret();
            edit->setFocus();
            QTest::keyClicks(edit, typed);
            QCOMPARE(edit->text(), typed);
            edit->grab();
            QCOMPARE(caret() - start, edit->fontMetrics().horizontalAdvance(typed));
        }
        w.unload(false);
    }

    // A window made smaller than its record view: the view scrolls, and tabbing brings each box into sight.
    void smallwindowscrolls()
    {
        ProgramFolder folder;
        listings &w = form<listings>();
        w.showformbuttons();
        w.resize(640, 420);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("recordscroll"));
        QVERIFY(scroll);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        QWidget *notes = w.box(QStringLiteral("notes"));
        QWidget *previous = w.box(QStringLiteral("email"));
        previous->setFocus();
        QTRY_VERIFY(previous->hasFocus());
        QTest::keyClick(previous, Qt::Key_Tab);
        QTRY_VERIFY(notes->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *address = w.box(QStringLiteral("listingaddress"));
        QTRY_VERIFY(address->hasFocus());
        QVERIFY(shownwhole(address, scroll));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        QVERIFY(shownwhole(w.box(QStringLiteral("includeinprinting")), scroll));
        w.unload(false);
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
