#pragma once

#include "core/recordwindow/recordwindow.h"

namespace keldo {

// The address book: the agent's general contacts in a grid of the current view, and one entry in
// the boxes of its Information and Notes frames. No dates, checks, pick lists or hand-offs. Created
// on first use (its load runs in the constructor); EXIT, the close box and the Search menu unload it.
class addressbook : public RecordWindow {
    Q_OBJECT
public:
    explicit addressbook(QWidget *parent = nullptr);

    static RecordSetup addresssetup();

    bool savecustomer() { return saverecord(); }

public slots:
    void m_alladdresses_Click();
    // "Search for Addresses": the window is unloaded and the search window shown, modal.
    void m_search_Click();
    void m_printaddress_Click();
    void m_printlist_Click();
    // Enter in the city box.
    // The Search button and Enter in the name and city boxes of the Quick Search frame.
    void quicksearch() override;

protected:
    void aftercreategrid() override;

private:
    void buildrecordview();
};

// Shows the address book (loading it when it is not loaded) and brings it forward.
addressbook &showaddressbook();

} // namespace keldo
