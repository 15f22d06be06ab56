/*
 * Holds the main-window forwarder and the record openers by kind in function-local statics. The
 * setters fill them, and the other calls read them, doing nothing or returning false while they
 * are unset.
 */
#include "core/ui/windowservices.h"

#include <QHash>

namespace keldo {

namespace {

std::function<void()> &forwarder()
{
    static std::function<void()> f;
    return f;
}

QHash<int, RecordOpener> &openers()
{
    static QHash<int, RecordOpener> table;
    return table;
}

} // namespace

void bringmainwindowforward()
{
    if (forwarder())
        forwarder()();
}

void setmainwindowforwarder(std::function<void()> f)
{
    forwarder() = std::move(f);
}

void setrecordopener(int kind, RecordOpener opener)
{
    openers().insert(kind, std::move(opener));
}

bool hasrecordopener(int kind)
{
    return openers().contains(kind);
}

bool openrecord(int kind, qint64 id, QWidget *parent)
{
    const auto it = openers().constFind(kind);
    // An empty opener registered for a kind is treated here as no opener, though hasrecordopener
    // still says true for it.
    if (it == openers().cend() || !*it)
        return false;
    return (*it)(id, parent);
}

} // namespace keldo
