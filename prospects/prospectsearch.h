#pragma once

#include "core/recordwindow/searchform.h"

class QComboBox;

namespace keldo {

// "Search for Prospects": criteria boxes whose Search makes the prospects found the prospect window's
// view. Exists once; EXIT and the close box unload it, so it starts fresh next time.
class prospectsearch : public SearchWindow {
    Q_OBJECT
public:
    explicit prospectsearch(QWidget *parent = nullptr);

    QWidget *box(const QString &name) const;

    // The boxes Clear Form empties, in tab order.
    static const QStringList &textboxes();

public slots:
    void Command1_Click(); // "Search"
    void Command2_Click(); // "Clear Form"
    void Command3_Click(); // "EXIT"

private:
    QComboBox *addcombo(const QString &name);
    // Features clear, both prospect types ticked: the state of a fresh window.
    void resetchecks();
};

} // namespace keldo
