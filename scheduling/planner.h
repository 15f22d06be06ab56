#pragma once

#include <QDate>
#include <QMainWindow>

#include <array>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;

namespace keldo {

// The daily planner: one day's page of 60 quarter-hour appointment slots, 80 to-do lines and a note,
// kept in the year files through plannerday(). One instance, created on first use; its close saves
// the page and frees it.
class planner : public QMainWindow {
    Q_OBJECT
public:
    planner();

    static constexpr int slotcount = 60;
    static constexpr int taskcount = 80;

    QCalendarWidget *MonthView1 = nullptr;
    QTabBar *TabStrip1 = nullptr;
    QGroupBox *plannerframe = nullptr; // the to-do page
    std::array<QCheckBox *, taskcount> cb{};
    std::array<QLineEdit *, taskcount> td{};
    std::array<QLineEdit *, taskcount> tp{}; // link codes, never shown
    QGroupBox *appointmentframe = nullptr;
    std::array<QLabel *, slotcount> Label1{};
    std::array<QLineEdit *, slotcount> timeperiod{};
    std::array<QLineEdit *, slotcount> d{}; // link codes, never shown
    QGroupBox *Frame2 = nullptr;
    QLineEdit *notes = nullptr;
    QPushButton *Command1 = nullptr; // EXIT
    QMenu *m_file = nullptr;
    QAction *m_Clear = nullptr;
    QAction *m_save = nullptr;
    QAction *m_print = nullptr;
    QAction *m_exit = nullptr;
    QAction *m_reschedule = nullptr;

    // The label of slot i: "7:00" to "12:45", then "1:00" to "9:45", without AM or PM.
    static QString slotlabel(int i);

    // plannerday() into the boxes; the page's date becomes the calendar's date, shown as the title.
    void rectoform();
    // The boxes into plannerday().
    void formtorec();

    // The date of the page on screen; invalid before the first page.
    QDate pagedate() const { return pagedate_; }
    // Writes the page on screen to its day of the year file. False (reported) when the write failed.
    bool savepage();
    // The same without a box: *error says what the agent is to be told.
    bool writepage(QString *error);
    // Shows the date's page: the page on screen is saved first, then the day is read. When either
    // fails the page on screen stays, edits included, and the result is false.
    bool showday(const QDate &date);

    // The double-click on slot i or to-do line j: places a pending appointment there, or else
    // saves the page and opens the record the entry's link names.
    void timeperiod_DblClick(int i);
    void td_DblClick(int j);

public Q_SLOTS:
    void MonthView1_DateClick(const QDate &date);
    void TabStrip1_Click(int index);
    void m_Clear_Click();
    void m_save_Click();
    void m_print_Click();
    void m_exit_Click() { close(); }
    void m_reschedule_Click() {}
    void Command1_Click() { close(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildtodopage();
    QWidget *buildappointmentpage();
    void buildmenus();
    void entrydoubleclicked(QLineEdit *entry, QLineEdit *link);
    void placeappointment(QLineEdit *entry, QLineEdit *link);
    void followlink(const QLineEdit *link);
    void setcalendardate(const QDate &date);

    QDate pagedate_;
};

// Shows the planner on the date's page, creating it when it is not open; an open planner's page is
// saved before it is replaced. False when the page could not be saved or the day not read: an open
// planner then keeps its page, and one created for the call is freed again.
bool showplanner(const QDate &date);

} // namespace keldo
