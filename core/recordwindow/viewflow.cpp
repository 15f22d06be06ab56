#include "core/recordwindow/viewflow.h"

#include "core/recordwindow/recordwindow.h"
#include "core/ui/dialogs.h"

namespace keldo {

RecordViews recordviews(RecordWindow &window)
{
    RecordViews views;
    views.db = &window.database();
    views.records = window.kind().records;
    views.sql = &window.view();
    views.rs = &window.list();
    views.setcaption = [&window](const QString &caption) { window.setWindowTitle(caption); };
    views.setview = [&window](const View &view) { window.setview(view); };
    views.parent = &window;
    return views;
}

namespace {

// The grid still shows the previous view as it was read. A view read whole is read again into the list,
// whole, or the list stays as it was; one read in part or not at all is left as the grid shows it, so
// that Print List and the label, letter and envelope windows still say the same of it. Reading it whole
// into the list alone would have those print records the grid does not show.
void followgrid(const RecordViews &window)
{
    if (!window.rs->read().iswhole())
        return;
    RecordList again;
    QString error;
    if (again.open(*window.db, *window.sql, QStringLiteral("id"), &error))
        window.rs->setread(std::move(again), ViewRead::whole());
    else
        errorbox(readfailure(*window.db, window.records, error), window.parent);
}

} // namespace

FlagOutcome showflagpass(const RecordViews &window, const FlagPass &pass, const QDate &today)
{
    if (window.setcaption)
        window.setcaption(pass.caption);
    const FlagPassResult result = runflagpass(*window.db, pass, today);
    switch (result.outcome) {
    case FlagOutcome::Found:
        window.setview(result.flagview);
        break;
    case FlagOutcome::NoneFound:
        messagebox(pass.nonetext, window.parent);
        window.setview(View(*window.sql));
        break;
    case FlagOutcome::Unread:
        errorbox(readfailure(*window.db, window.records, result.error), window.parent);
        break;
    case FlagOutcome::Failed:
        errorbox(writefailure(*window.db, QStringLiteral("mark ") + window.records, result.error), window.parent);
        break;
    case FlagOutcome::NothingToReset:
        followgrid(window);
        break;
    }
    return result.outcome;
}

} // namespace keldo
