#include "core/ui/wayout.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace keldo {

namespace {

struct Registered {
    QPointer<const QObject> window;
    WayOut step;
};

std::vector<Registered> &registered()
{
    static std::vector<Registered> steps;
    return steps;
}

// The steps of the windows still there; those of windows gone are forgotten.
std::vector<Registered> &livesteps()
{
    std::vector<Registered> &steps = registered();
    std::erase_if(steps, [](const Registered &r) { return r.window.isNull(); });
    return steps;
}

// Counts the ends with nobody asked, so an end by the questions can tell that one came meanwhile.
int &unaskedends()
{
    static int ends = 0;
    return ends;
}

} // namespace

void keeponwayout(const QObject *window, WayOut step)
{
    livesteps().push_back({window, std::move(step)});
}

bool keepallonwayout(const std::function<bool(const QString &error, const QString &loss)> &endanyway)
{
    // A copy: a question's event loop may let a window go meanwhile.
    const std::vector<Registered> steps = livesteps();
    // A signal or the session's end read by a question's event loop keeps what can be kept and ends the
    // run there; a stay after it would take back what it kept.
    const int unaskedbefore = unaskedends();
    const auto endedmeanwhile = [unaskedbefore] { return unaskedends() != unaskedbefore; };
    std::vector<Registered> ran;
    for (const Registered &r : steps) {
        if (endedmeanwhile())
            return true;
        if (r.window.isNull())
            continue;
        ran.push_back(r);
        QString error;
        if (r.step.keep(&error) || endanyway(error, r.step.loss))
            continue;
        if (endedmeanwhile())
            return true;
        // A step that failed may have kept a part.
        for (const Registered &k : ran)
            if (!k.window.isNull() && k.step.stay)
                k.step.stay();
        return false;
    }
    return true;
}

QStringList keepwhatcanbekept()
{
    ++unaskedends();
    const std::vector<Registered> steps = livesteps();
    QStringList failures;
    for (const Registered &r : steps) {
        QString error;
        if (!r.window.isNull() && !r.step.keep(&error))
            failures << error;
    }
    return failures;
}

} // namespace keldo
