#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// What a window holds of the agent's that the end of the program would lose, and how it keeps it: every
// way out of the run (the main window's EXIT and close box, the end of the session, an end signal) runs
// the same steps, so no window's work depends on how the run ends.
namespace keldo {

struct WayOut {
    // What an end without it loses, for the question: "the planner page's changes".
    QString loss;
    // Keeps it; false, with *error naming the file and the reason, when it could not.
    std::function<bool(QString *error)> keep;
    // The end was called off after keep ran, whether it kept all, a part or nothing: the window goes on
    // as it was before (may be empty).
    std::function<void()> stay;
};

// Registers the window's step for as long as the window exists.
void keeponwayout(const QObject *window, WayOut step);

// Runs every registered step, oldest first. A step that could not keep its work is put to endanyway
// with its error and loss; when that says no, every step that ran is told to stay, and the result is
// false (the run goes on). An end with nobody asked (keepwhatcanbekept) that comes while endanyway
// waits has ended the run: then nothing is told to stay and nothing more is asked, and the result is
// true.
bool keepallonwayout(const std::function<bool(const QString &error, const QString &loss)> &endanyway);

// Runs every registered step with nobody asked; what could not be kept, each failure's error.
QStringList keepwhatcanbekept();

} // namespace keldo
