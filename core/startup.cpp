/*
 * Starts the program and shows a placeholder main window, recorded in the shared window table
 * under its type; startprogram then runs the event loop and picks the exit code.
 */
#include "core/startup.h"

#include "core/security.h"
#include "core/sharedstate.h"

#include <QApplication>
#include <QMainWindow>

namespace keldo {

void showmainwindow()
{
    // Stands in until the main window exists.
    auto *window = new QMainWindow;
    window->setObjectName(QStringLiteral("Form1"));
    state().windows[std::type_index(typeid(QMainWindow))] = window;
    window->setWindowTitle(QStringLiteral("KELDO"));
    window->resize(640, 480);
    window->show();
}

int startprogram(const QString &programFolder)
{
    // Closing the last window does not end the event loop, so quitting stays with the program.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!startup(programFolder))
        return 1;
    const int status = QApplication::exec();
    // A program that ended itself returns its own exit code rather than exec's status.
    return state().programended ? state().exitcode : status;
}

} // namespace keldo
