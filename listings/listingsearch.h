#pragma once

#include "core/recordwindow/searchform.h"

namespace keldo {

// "Search for Listings": criteria boxes whose Search makes the found listings the listing window's
// view. Exists once; EXIT and the close box unload it, so it starts empty next time.
class listingsearch : public SearchWindow {
    Q_OBJECT
public:
    explicit listingsearch(QWidget *parent = nullptr);

    QLineEdit *box(const QString &name) const;

public slots:
    void Command9_Click();  // "&Search"
    void Command10_Click(); // "&Clear Form"
    void Command11_Click(); // "E&XIT"
};

} // namespace keldo
