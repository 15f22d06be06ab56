#pragma once

#include "core/recordwindow/recordwindow.h"

namespace keldo {

// The current-listings window: the listings of the current view in a grid, and one listing in the
// boxes of its five groups. Created on first use (its load runs in the constructor).
class listings : public RecordWindow {
    Q_OBJECT
public:
    explicit listings(QWidget *parent = nullptr);

    // The record-window members under the names other windows use.
    bool savelisting() { return saverecord(); }

    // The setup every listing window shares: fields, grid, checks, menus and mode switches.
    static RecordSetup listingsetup();
    // The view installed by the first load of a run.
    static View defaultview();

public slots:
    // File menu.
    void m_newlisting_Click() { newrecord(); }
    void m_savelisting_Click() { saverecordmenu(); }
    void m_deletelisting_Click() { deleterecord(); }
    void m_searchlisting_Click();
    void miport_Click();
    void m_exit_Click() { exitmenu(); }
    void Command5_Click() { closerecord(); }
    void Command10_Click() { exitbutton(); }

    // Views of the Quick Search menu.
    void m_thismonth_Click();
    void m_lastmonth_Click();
    void m_yeartodate_Click();
    void m_alllistings_Click();
    void m_expiringlistings_Click();
    void m_birthdays_Click();
    void m_customerstocontact_Click();
    // The Search button and Enter in the name and city boxes of the Quick Search frame.
    void quicksearch() override;
    // Enter in the seller's city box.

    // Print menu.
    void m_printletter_Click();
    void m_printlisting_Click();
    void m_printlistings_Click();
    void m_printlabels_Click();

    // Follow Up menu.
    void m_appointment_Click();
    void m_schmess_Click();
    void m_schlet_Click();

protected:
    // Close Listing on the listing New created: its reminders are scheduled here.
    void newrecordclosed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildrecordview();
    void connectmenus();
    // The listing search window, shown after this window has been unloaded.
    void showlistingsearch();
};

} // namespace keldo
