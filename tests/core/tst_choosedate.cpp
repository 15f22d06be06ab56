/*
 * Checks the date picker window and the service that shows it. The picker opens on the program's
 * today whatever was chosen before. A click on a day accepts it and stores that date both in the
 * window and in the shared state, while every other way out rejects and stores empty text. The
 * date and time handed to ProgramFolder is what the picker takes as today. showchoosedate returns
 * short date text, either from answers queued on the folder's dialogs or, after
 * setdialogs(nullptr), from the modal picker itself.
 */
#include "core/storage/sharedstate.h"
#include "core/ui/choosedate.h"

#include "support/programfolder.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace keldo;

namespace {

// Clicks the given day of the shown month in the calendar's grid.
bool clickday(QCalendarWidget *calendar, int day)
{
    // The calendar draws its days in a QTableView child; without one there is nothing to click,
    // and the false return makes the caller's QVERIFY fail.
    auto *view = calendar->findChild<QTableView *>();
    if (!view)
        return false;
    QAbstractItemModel *model = view->model();
    // Row 0 is skipped as the header row; the grid is scanned row by row and the first cell whose
    // number equals the day is clicked at the centre of its drawn rectangle in the viewport.
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index).toInt() == day) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                return true;
            }
        }
    }
    return false;
}

} // namespace

class tst_choosedate : public QObject {
    Q_OBJECT

private slots:
    void opensAtToday()
    {
        test::ProgramFolder folder(false, QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
        // An earlier choice in the shared state, there to show that the picker opens on today and
        // not on it.
        state().chosendate = QDate(2019, 1, 2);
        choosedate picker;
        QCOMPARE(picker.windowTitle(), QString("Choose Date"));
        QCOMPARE(picker.MonthView1->selectedDate(), QDate(2025, 6, 16));
        QCOMPARE(picker.MonthView1->monthShown(), 6);
        QCOMPARE(picker.MonthView1->yearShown(), 2025);
        QCOMPARE(picker.Command1->text(), QString("E&XIT"));
    }

    void clickChoosesTheDay()
    {
        test::ProgramFolder folder(false, QDateTime(QDate(2025, 3, 2), QTime(9, 0)));
        choosedate picker;
        picker.show();
        // Activation is waited for so that focus has settled before it is checked; opening puts
        // focus on the calendar or on a widget inside it.
        QApplication::setActiveWindow(&picker);
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QVERIFY(picker.MonthView1->hasFocus() || picker.MonthView1->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(clickday(picker.MonthView1, 15));
        // The click alone accepts and hides the dialog, and the date lands both in chosen() and in
        // the shared state.
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.chosen(), QVariant(QDate(2025, 3, 15)));
        QCOMPARE(state().chosendate, QVariant(QDate(2025, 3, 15)));
    }

    // Every way out without a click on a day leaves empty text, also over an earlier choice.
    void leftWithoutDate_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("EXIT clicked") << "exit";
        QTest::newRow("Tab onto EXIT") << "tab";
        QTest::newRow("close box") << "close";
        QTest::newRow("Esc") << "escape";
    }

    void leftWithoutDate()
    {
        QFETCH(QString, way);
        test::ProgramFolder folder(false);
        // A choice left from before; every way out below must clear it to empty text rather than
        // keep it.
        state().chosendate = QDate(2024, 5, 1);
        choosedate picker;
        picker.show();
        QApplication::setActiveWindow(&picker);
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QVERIFY(picker.isVisible()); // opening does not land on EXIT
        QWidget *focused = QApplication::focusWidget();
        // Focus must not start on EXIT, so that the Tab case really moves onto it.
        QVERIFY(focused && focused != picker.Command1);
        if (way == "exit")
            QTest::mouseClick(picker.Command1, Qt::LeftButton);
        else if (way == "tab")
            QTest::keyClick(focused, Qt::Key_Tab);
        else if (way == "close")
            picker.close();
        else
            QTest::keyClick(focused, Qt::Key_Escape);
        // QTRY_VERIFY polls, since a way out may take effect only after queued events have run.
        QTRY_VERIFY(!picker.isVisible());
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        QCOMPARE(state().chosendate, QVariant(QString()));
        QCOMPARE(picker.chosen(), QVariant(QString()));
    }

    // Callers get the date as short date text; the service lets tests answer for the user.
    void scripted()
    {
        test::ProgramFolder folder(false);
        // One answer is queued, so the first call takes it and the second finds none, returns
        // empty text and clears the stored date.
        folder.dialogs().answers.enqueue(QDate(2025, 3, 15));
        QCOMPARE(showchoosedate(), QString("3/15/2025"));
        QCOMPARE(state().chosendate, QVariant(QDate(2025, 3, 15)));
        QCOMPARE(showchoosedate(), QString());
        QCOMPARE(state().chosendate, QVariant(QString()));
        QCOMPARE(folder.dialogs().calls.size(), 2);
        QCOMPARE(folder.dialogs().calls[0].kind, QString("date"));
    }

    // The real service shows the modal picker and waits for it.
    void modalThroughService()
    {
        test::ProgramFolder folder(false, QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
        // With the service removed, showchoosedate shows the real modal picker and waits for it.
        setdialogs(nullptr);
        bool clicked = false;
        // The zero timer fires inside the picker's modal event loop, where the picker is the
        // active modal widget; if no click lands, it closes the modal window so the test cannot
        // hang.
        QTimer::singleShot(0, [&] {
            auto *picker = qobject_cast<choosedate *>(QApplication::activeModalWidget());
            if (picker)
                clicked = clickday(picker->MonthView1, 20);
            if (!clicked && QApplication::activeModalWidget())
                QApplication::activeModalWidget()->close();
        });
        // Day 20 of the month the folder gives as today, June 2025, comes back as short date text.
        QCOMPARE(showchoosedate(), QString("6/20/2025"));
        QVERIFY(clicked);
    }
};

QTEST_MAIN(tst_choosedate)
#include "tst_choosedate.moc"
