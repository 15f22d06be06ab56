#pragma once

#include "core/recordwindow/recordwindow.h"
#include "sold/soldtotals.h"

class QLabel;

namespace keldo {

// The sold-properties window: the closed sales of the current view in a grid with the totals and
// averages of the money made, and one sale in the boxes of its groups. Created on first use (its
// load runs in the constructor).
class sold : public RecordWindow {
    Q_OBJECT
public:
    explicit sold(QWidget *parent = nullptr);

    // The record-window members under the names other windows use.
    bool savelisting() { return saverecord(); }

    // Fields, grid, checks, menus and mode switches of the window.
    static RecordSetup soldsetup();

    // The boxes as a Schedule Message Reminder starts its text: names, the customer's own address
    // and the three phones.
    QString summary() const;

public slots:
    // File menu (New, Delete and Exit are the component's).
    void m_searchcustomer_Click() { unload(); }
    void m_import_Click() {}

    // Quick Search menu.
    void m_birthdays_Click();
    void m_customerstocontact_Click();
    void showdateview(const QString &item);
    // The Search button and Ctrl+L in the name and city boxes.
    void quicksearch() override;
    // Enter in the customer's city box.

    // Print menu.
    void m_printletters_Click();
    void m_printcustomer_Click();
    void m_printlist_Click();
    void m_printlabels_Click();

    // Follow Up menu.
    void m_setappointment_Click();
    void m_schmess_Click();
    void m_schlet_Click();

protected:
    void beforegridrows() override;
    void gridrow(const GridRow &row) override;
    void aftergridrows(bool everyrecord) override;
    // No totals or averages for a view that could not be read.
    void gridunread() override;
    void aftercreategrid() override;
    void aftercleargrid() override;
    void afterclearform() override;
    void afternewdefaults() override;
    void afterrectoform() override;
    void newrecordclosed() override;

private:
    void buildrecordview();
    void buildtotals();
    void connectcommands();
    // The commission less the expenses, into the label, from the boxes as they stand.
    void recomputenet();

    // The count and sums of the grid's last read, and whether that read reached every row of its view.
    SaleSums readsums_;
    bool summedread_ = false;
};

} // namespace keldo
