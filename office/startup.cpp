#include "office/startup.h"

#include "core/storage/sharedstate.h"
#include "office/endsignals.h"
#include "office/form1.h"
#include "office/security.h"

#include <QApplication>

namespace keldo {

void showmainwindow()
{
    keepworkonendsignals();
    probeprinterafterfirstpaint(form<Form1>());
    showform1();
}

int startprogram(const QString &programFolder)
{
    QApplication::setQuitOnLastWindowClosed(false);
    quitonendsignals();
    if (!startup(programFolder))
        return 1;
    // The main window's load may already have ended the program.
    if (state().programended)
        return state().exitcode;
    const int status = QApplication::exec();
    return state().programended ? state().exitcode : status;
}

} // namespace keldo
