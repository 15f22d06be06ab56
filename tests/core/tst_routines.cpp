/*
 * Tests the UI helper routines: date helpers, path trimming, window cascading, selecting text on
 * focus, guarding Alt letters, tab order, message boxes and button rows. Each slot named X_data
 * fills named rows, and slot X fetches one row at a time and compares the routine's result with
 * it. The widget tests build a real window, show it and wait until it is active before sending
 * synthetic keys and clicks, because focus and key events only reach an active window. Checks on
 * state that only appears after queued events use the QTRY_ forms or a short fixed wait.
 */
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace keldo;

// QTest runs each private slot as one test, and a slot named X_data supplies the rows for slot X;
// QTEST_MAIN below creates the application and runs them in declaration order.
class tst_routines : public QObject {
    Q_OBJECT

private slots:
    void daysinmonth_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("days");
        // Rows use a day at the start, middle or end of the month, so the result must depend on
        // the month and year only.
        QTest::newRow("January") << QDate(2025, 1, 9) << 31;
        QTest::newRow("April") << QDate(2025, 4, 1) << 30;
        QTest::newRow("June") << QDate(2025, 6, 30) << 30;
        QTest::newRow("September") << QDate(2025, 9, 15) << 30;
        QTest::newRow("November") << QDate(2025, 11, 2) << 30;
        QTest::newRow("December") << QDate(2025, 12, 31) << 31;
        QTest::newRow("August") << QDate(2025, 8, 1) << 31;
        // The February rows walk the Gregorian leap rules: 2024 is divisible by 4 and leap, 1900
        // is divisible by 100 and not leap, 2000 is divisible by 400 and leap, and 2100 is
        // divisible by 100 only and not leap.
        QTest::newRow("February, other year") << QDate(2025, 2, 3) << 28;
        QTest::newRow("February, divisible by 4") << QDate(2024, 2, 10) << 29;
        QTest::newRow("February, divisible by 100") << QDate(1900, 2, 1) << 28;
        QTest::newRow("February, divisible by 400") << QDate(2000, 2, 28) << 29;
        QTest::newRow("February 2100") << QDate(2100, 2, 1) << 28;
    }

    void daysinmonth()
    {
        QFETCH(QDate, date);
        QFETCH(int, days);
        QCOMPARE(keldo::daysinmonth(date), days);
    }

    void lastdayofmonth_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        // The expected text is month/day/year with no leading zero on month or day, so any day of
        // March 2025 gives 3/31/2025.
        QTest::newRow("March, no leading zero") << QDate(2025, 3, 5) << "3/31/2025";
        QTest::newRow("December") << QDate(2024, 12, 1) << "12/31/2024";
        QTest::newRow("leap February") << QDate(2024, 2, 29) << "2/29/2024";
        QTest::newRow("plain February") << QDate(2023, 2, 1) << "2/28/2023";
        QTest::newRow("September") << QDate(2025, 9, 30) << "9/30/2025";
        // The year is padded to four digits, so year 999 is written 0999.
        QTest::newRow("four-digit year") << QDate(999, 1, 1) << "1/31/0999";
    }

    void lastdayofmonth()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(keldo::lastdayofmonth(date), text);
    }

    void filenameofpath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // Either separator counts, and the name is whatever follows the last one of either kind,
        // as the two mixed rows show.
        QTest::newRow("backslashes") << "C:\\KELDO\\letters\\thanks.rtf"
                                     << "thanks.rtf";
        QTest::newRow("slashes") << "/home/agent/letters/thanks.rtf"
                                 << "thanks.rtf";
        QTest::newRow("mixed, slash last") << "C:\\KELDO/letters/thanks.rtf"
                                           << "thanks.rtf";
        QTest::newRow("mixed, backslash last") << "/home/agent\\thanks.rtf"
                                               << "thanks.rtf";
        // Blanks around the whole path are trimmed, but a blank inside the name is kept, as the
        // last row checks.
        QTest::newRow("blanks around") << "  C:\\letters\\thanks.rtf  "
                                       << "thanks.rtf";
        // A path that ends in a separator gives an empty name rather than the folder's name.
        QTest::newRow("ends in separator") << "C:\\letters\\"
                                           << "";
        QTest::newRow("no separator") << " thanks.rtf "
                                      << "thanks.rtf";
        QTest::newRow("blank inside the name stays") << "C:\\letters\\thank you.rtf"
                                                     << "thank you.rtf";
    }

    void filenameofpath()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(keldo::filenameofpath(path), name);
    }

    // The whole text selected on focus, by Tab or by a click inside, so the first key replaces it;
    // a box that did not ask keeps the plain behaviour.
    void selecttextOnFocus()
    {
        // Only price and combo ask for selection on focus; first is where Tab starts, and plain is
        // the control that keeps Qt's default behaviour.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *first = new QLineEdit("first");
        auto *price = new QLineEdit("150000");
        auto *plain = new QLineEdit("untouched text");
        auto *combo = new QComboBox;
        combo->setEditable(true);
        combo->setEditText("Brick");
        // The casts give the braced list a single element type so that it forms an
        // initializer_list of QWidget pointers.
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(price), static_cast<QWidget *>(plain),
                           static_cast<QWidget *>(combo)})
            layout->addWidget(w);
        selecttextonfocus(price);
        selecttextonfocus(combo);
        window.show();
        // Key and focus events only reach an active window, so the test waits for activation
        // before it sends any key.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();

        QTest::keyClick(first, Qt::Key_Tab);
        // The caret at 0 with the whole text selected differs from QLineEdit's own select-all,
        // which leaves the caret at the end; QTRY_ keeps processing events until the check passes
        // or times out.
        QTRY_COMPARE(price->cursorPosition(), 0);
        QCOMPARE(price->selectedText(), QString("150000"));
        // One key typed over the selection replaces all six digits, which is the point of
        // selecting on focus.
        QTest::keyClicks(price, "9");
        QCOMPARE(price->text(), QString("9"));

        // A click puts the caret where it lands; the selection follows after it.
        price->setText("250000");
        // Focus is moved away first so that the click below is a fresh focus-in and not a click
        // inside a box that already has focus.
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        // A click near the right end would leave only a caret there in a plain box; here the whole
        // text is expected selected anyway.
        QTest::mouseClick(price, Qt::LeftButton, {}, QPoint(price->width() - 5, price->height() / 2));
        QTRY_COMPARE(price->selectedText(), QString("250000"));

        QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(plain->width() - 5, plain->height() / 2));
        // A fixed short wait instead of QTRY_, because the expected state is the absence of a
        // selection and polling would pass at once.
        QTest::qWait(20);
        QVERIFY(plain->hasFocus());
        QCOMPARE(plain->selectedText(), QString());

        // For the editable combo the selection is checked on its line edit, which holds the edit
        // text.
        combo->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(combo->lineEdit()->selectedText(), QString("Brick"));
    }

    // Alt with a letter that is no mnemonic changes no box and no list; mnemonics of buttons and menus
    // still work, and letters without Alt are typed as usual.
    void altletters()
    {
        // Called once before the window is built; every check below depends on its effect reaching
        // the widgets created after it.
        guardaltletters();
        QMainWindow window;
        QMenu *file = window.menuBar()->addMenu("&File");
        file->addAction("E&xit");
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        auto *name = new QLineEdit("John");
        auto *entry = new QPlainTextEdit("Call Ann");
        auto *pick = new QComboBox;
        pick->addItems({"Brick", "Ranch", "Unknown"});
        auto *print = new QPushButton("&Print");
        // Counts clicks on Print so the test can show that the mnemonic fires exactly once.
        int printed = 0;
        connect(print, &QPushButton::clicked, this, [&printed] { ++printed; });
        for (QWidget *w : std::initializer_list<QWidget *>{name, entry, pick, print})
            layout->addWidget(w);
        window.setCentralWidget(central);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        name->setFocus();
        // With the whole name selected, any typed letter would replace John, so an unchanged text
        // proves that Alt+U typed nothing.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_U, Qt::AltModifier);
        // Alt with Shift is tried as well, which would otherwise type a capital U.
        QTest::keyClick(name, Qt::Key_U, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(name->text(), QString("John"));
        entry->setFocus();
        entry->moveCursor(QTextCursor::End);
        // The caret is at the end, so a typed r would show as Call Annr; an unchanged text shows
        // Alt+R was swallowed.
        QTest::keyClick(entry, Qt::Key_R, Qt::AltModifier);
        QCOMPARE(entry->toPlainText(), QString("Call Ann"));
        pick->setFocus();
        // In a non-editable combo a plain letter jumps to the first matching item, here Unknown;
        // with Alt held the current item must stay Brick.
        QTest::keyClick(pick, Qt::Key_U, Qt::AltModifier);
        QCOMPARE(pick->currentText(), QString("Brick"));

        // Alt+P is still the Print mnemonic while focus is in the combo box, so real mnemonics
        // pass through.
        QTest::keyClick(pick, Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(printed, 1); // a mnemonic presses the button briefly, then clicks
        name->setFocus();
        // Alt+F opens the File menu from its mnemonic; the menu is closed again so that it does
        // not hold the keyboard for the typing below.
        QTest::keyClick(name, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        file->close();
        name->setFocus();
        // end(false) moves the caret after the last character without selecting, so the plain
        // letters are appended.
        name->end(false);
        QTest::keyClicks(name, "ny");
        QCOMPARE(name->text(), QString("Johnny"));
    }

    void cascaded_data()
    {
        QTest::addColumn<QList<QRect>>("open");
        QTest::addColumn<QPoint>("placed");
        // The frame being placed sits at (300, 200), 200 by 150, on an 800 by 600 screen with a
        // step of 24, as cascaded below sets up.
        QTest::newRow("none open: where it was") << QList<QRect>{} << QPoint(300, 200);
        // The newest window is the last in the list: (50, 60) plus the step of 24 gives (74, 84),
        // and the older window at (300, 200) plays no part.
        QTest::newRow("a step from the newest")
            << QList<QRect>{QRect(300, 200, 200, 150), QRect(50, 60, 200, 150)} << QPoint(74, 84);
        // One step from (590, 440) gives (614, 464), where the 200-wide frame would reach 814,
        // past the 800-pixel screen, so the frame goes to the top-left corner.
        QTest::newRow("past the edge: the corner") << QList<QRect>{QRect(590, 440, 200, 150)} << QPoint(0, 0);
        // The same overflow happens, but a window already sits at the corner, so the expected
        // place is one step further on, (24, 24).
        QTest::newRow("corner taken: a step on")
            << QList<QRect>{QRect(0, 0, 200, 150), QRect(590, 440, 200, 150)} << QPoint(24, 24);
    }

    void cascaded()
    {
        QFETCH(QList<QRect>, open);
        QFETCH(QPoint, placed);
        const QRect frame(300, 200, 200, 150);
        // Only the top-left point is compared; the size of the returned rectangle is not checked.
        QCOMPARE(keldo::cascaded(frame, open, QRect(0, 0, 800, 600), 24).topLeft(), placed);
    }

    // A window asks for all its boxes; one box opts out; a multi-line box selects the caret's line.
    void selecttextWholeWindow()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *amount = new QLineEdit("100000");
        auto *excluded = new QLineEdit("30");
        auto *notes = new QPlainTextEdit("line one\nline two\nline three");
        layout->addWidget(amount);
        layout->addWidget(excluded);
        layout->addWidget(notes);
        // Passing the window covers every box in it; excluded is then opted out with false.
        selecttextonfocus(&window);
        selecttextonfocus(excluded, false);
        // late joins the window after it was registered and is still expected to select on focus.
        auto *late = new QLineEdit("added later");
        layout->addWidget(late);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // OtherFocusReason is used so that the selection cannot come from QLineEdit's own
        // select-all, which it applies only for Tab, Backtab and shortcut focus.
        late->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(late->selectedText(), QString("added later"));
        amount->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(amount->selectedText(), QString("100000"));

        // A mouse focus-in on the opted-out box must leave it without a selection; the fixed wait
        // gives any queued selection time to appear.
        excluded->setFocus(Qt::MouseFocusReason);
        QTest::qWait(20);
        QCOMPARE(excluded->selectedText(), QString());
        // Reached by Tab, where a plain one-line box would select everything, it keeps the caret.
        amount->setFocus(Qt::OtherFocusReason);
        // Focus is parked on amount and confirmed first so that the Tab-reason focus-in below is a
        // real change of focus.
        QTRY_VERIFY(amount->hasFocus());
        excluded->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        QVERIFY(excluded->hasFocus());
        QCOMPARE(excluded->selectedText(), QString());

        QTextCursor cursor = notes->textCursor();
        // line one and its break take positions 0 to 8, so 12 falls in line two (9 to 17); the
        // expected selection is that line alone, without its break.
        cursor.setPosition(12); // inside "line two"
        notes->setTextCursor(cursor);
        notes->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(notes->textCursor().selectedText(), QString("line two"));
    }

    // Tab follows the given order, not the order the boxes were made in; missing ones are skipped
    // without breaking the chain.
    void taborder_data()
    {
        // order lists the object names that set the Tab sequence; expected is the chain Tab should
        // then visit, starting from its first entry.
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("reverse of creation") << QStringList{"d", "c", "b", "a"} << QStringList{"d", "c", "b", "a"};
        // A name with no widget is dropped and its neighbours are linked directly, so b goes to d.
        QTest::newRow("a name not in the window")
            << QStringList{"b", "missing", "d", "a"} << QStringList{"b", "d", "a"};
        QTest::newRow("missing first") << QStringList{"missing", "c", "a"} << QStringList{"c", "a"};
    }

    void taborder()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, expected);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The boxes are created a, b, c, d, so the default focus chain runs in that order and
        // every row must override it.
        for (const char *name : {"a", "b", "c", "d"}) {
            auto *box = new QLineEdit(&window);
            box->setObjectName(name);
            layout->addWidget(box);
        }
        // Where Tab goes next: the window itself takes no focus and is passed over.
        auto tabfrom = [](QWidget *at) {
            // Steps along the focus chain until it reaches a widget that accepts Tab focus; the
            // four boxes guarantee that the loop ends.
            do
                at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus));
            return at;
        };
        settaborder(&window, order);
        QStringList chain;
        // The walk stops after as many widgets as expected has entries, so it checks the named
        // sequence and not where Tab goes after the last one.
        for (QWidget *at = window.findChild<QWidget *>(expected.first()); chain.size() < expected.size();
             at = tabfrom(at))
            chain << at->objectName();
        QCOMPARE(chain, expected);

        // The same by widgets, with a null among them.
        settaborder({window.findChild<QWidget *>("a"), nullptr, window.findChild<QWidget *>("c"),
                     window.findChild<QWidget *>("b")});
        // With a, null, c, b the null is skipped, so a leads to c and c leads to b.
        QCOMPARE(tabfrom(window.findChild<QWidget *>("a"))->objectName(), QString("c"));
        QCOMPARE(tabfrom(window.findChild<QWidget *>("c"))->objectName(), QString("b"));
    }

    // Buttons keep the given size, and grow when their caption would not fit; bold when asked.
    // On screen, a failed check carries the warning sign and a notice the information sign.
    void messageboxIcons_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("icon");
        QTest::newRow("error") << true << int(QMessageBox::Warning);
        QTest::newRow("message") << false << int(QMessageBox::Information);
    }

    void messageboxIcons()
    {
        QFETCH(bool, error);
        QFETCH(int, icon);
        setdialogs(nullptr);
        QString title;
        int shown = -1;
        // A zero-delay timer runs once the message box's own event loop is spinning; it records
        // the box it finds and accepts it so that the call below can return.
        QTimer::singleShot(0, [&] {
            // If the active modal widget is no QMessageBox, title and shown keep their empty and
            // -1 values and the comparisons below fail.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                shown = int(box->icon());
                box->accept();
            }
        });
        if (error)
            errorbox(QStringLiteral("Invalid Date"));
        else
            messagebox(QStringLiteral("Saved"));
        QCOMPARE(title, QString(error ? "Error" : "Message"));
        QCOMPARE(shown, icon);
    }

    void buttonrowSizes()
    {
        QWidget window;
        QPushButton *shortone = namedbutton(&window, "Command1", "Add");
        QPushButton *longone = namedbutton(&window, "Command2", "A caption far too long for the given width", true);
        // Sizes are given in twips, 1455 by 495 for each button, and turned into pixels by
        // pixelsfromtwips.
        QHBoxLayout *row = buttonrow({shortone, longone}, 1455, 495);
        window.setLayout(row);
        QCOMPARE(row->count(), 2);
        QCOMPARE(shortone->objectName(), QString("Command1"));
        QCOMPARE(shortone->minimumWidth(), pixelsfromtwips(1455));
        QCOMPARE(shortone->minimumHeight(), pixelsfromtwips(495));
        QVERIFY(!shortone->font().bold());
        QVERIFY(longone->font().bold());
        // The long caption must widen its button past the given width and at least to its size
        // hint, so its text is not cut.
        QVERIFY(longone->minimumWidth() > pixelsfromtwips(1455));
        QVERIFY(longone->minimumWidth() >= longone->sizeHint().width());
        // 1440 twips, one inch, map to 96 pixels; the size checks above rely on this conversion.
        QCOMPARE(pixelsfromtwips(1440), 96);
    }
};

QTEST_MAIN(tst_routines)
#include "tst_routines.moc"
