#include "core/recordwindow/viewflow.h"

#include "core/dialogs.h"

namespace keldo {

namespace {

void rebuild(const RecordViews &window)
{
    if (window.cleargrid)
        window.cleargrid();
    QString error;
    if (!window.rs->open(*window.db, *window.sql, QStringLiteral("id"), &error))
        errorbox(QStringLiteral("The list cannot be read: %1").arg(error), window.parent);
    if (window.creategrid)
        window.creategrid();
}

} // namespace

void showview(const RecordViews &window, const View &view, const QString &caption)
{
    if (!caption.isEmpty() && window.setcaption)
        window.setcaption(caption);
    *window.sql = view;
    rebuild(window);
}

FlagOutcome showflagpass(const RecordViews &window, const FlagPass &pass, const QDate &today)
{
    if (window.setcaption)
        window.setcaption(pass.caption);
    const FlagPassResult result = runflagpass(*window.db, pass, today);
    switch (result.outcome) {
    case FlagOutcome::Found:
        *window.sql = result.flagview;
        rebuild(window);
        break;
    case FlagOutcome::NoneFound:
        messagebox(pass.nonetext, window.parent);
        rebuild(window);
        break;
    case FlagOutcome::Failed:
        errorbox(QStringLiteral("The records cannot be marked: %1").arg(result.error), window.parent);
        [[fallthrough]];
    case FlagOutcome::NothingToReset:
        // The grid still shows the previous view; the list follows it again.
        window.rs->open(*window.db, *window.sql);
        break;
    }
    return result.outcome;
}

} // namespace keldo
