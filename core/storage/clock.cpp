/*
 * Answers today and now from a fixed moment when one is set, else the system clock; setfixed and
 * usesystem switch between them.
 */
#include "core/storage/clock.h"

#include <optional>

namespace keldo::clock {

namespace {
std::optional<QDateTime> fixedMoment;
}

QDateTime now()
{
    return fixedMoment ? *fixedMoment : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

QTime time()
{
    return now().time();
}

void setfixed(const QDateTime &moment)
{
    fixedMoment = moment;
}

void usesystem()
{
    fixedMoment.reset();
}

} // namespace keldo::clock
