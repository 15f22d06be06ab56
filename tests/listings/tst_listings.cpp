#include "core/sharedstate.h"
#include "listings/listings.h"
#include "support/programfolder.h"

#include <QtTest>

using namespace keldo;
using keldo::test::ProgramFolder;

class tst_listings : public QObject {
    Q_OBJECT
private slots:
    void firstloadshowsdefaultview();
};

void tst_listings::firstloadshowsdefaultview()
{
    ProgramFolder folder;
    listings &w = form<listings>();
    QCOMPARE(w.windowTitle(), QStringLiteral("Current Listings: Quick Search for Others"));
    QCOMPARE(w.grid().rows(), 2);
    w.show();
    w.grab().save(QStringLiteral("/tmp/listings-grid.png"));
    w.showformbuttons();
    w.grab().save(QStringLiteral("/tmp/listings-record.png"));
}

QTEST_MAIN(tst_listings)
#include "tst_listings.moc"
