#pragma once

#include "core/recordwindow/recordwindow.h"

namespace keldo {

// "Listing and Sale Prospects": the prospects of the current view in a grid, and one prospect in the
// boxes of its six groups (the person, notes, the home they have or want with its 22 features, the
// prospect's particulars, its types and the contacts). Created on first use (its load runs in the
// constructor).
class prospect : public RecordWindow {
    Q_OBJECT
public:
    explicit prospect(QWidget *parent = nullptr);

    // The record-window members under the names other windows use.
    bool saveprospect() { return saverecord(); }
    bool savelisting() { return saverecord(); }

    static RecordSetup prospectsetup();

public slots:
    // File menu.
    void m_searchprospect_Click();
    void m_import_Click() {}

    // Views of the Quick Search menu.
    void m_allprospects_Click();
    void m_birthdays_Click();
    void m_prospectstocontact_Click();
    // The Search button and Enter in the name and city boxes of the Quick Search frame.
    void quicksearch() override;
    // Enter in the city box.

    // Print menu.
    void m_printletters_Click();
    void m_printprospect_Click();
    void m_printlist_Click();
    void m_printlabels_Click();

    // Follow Up menu.
    void m_appointment_Click();
    void m_schmes_Click();
    void m_schlet_Click();

protected:
    void aftercreategrid() override;
    void afterrectoform() override;
    // Close Prospect on the prospect New created: its reminders are scheduled here.
    void newrecordclosed() override;

private:
    void buildrecordview();
    void connectmenus();
    // The caption of each feature box from the feature captions of the preferences.
    void captionfeatures();
};

} // namespace keldo
