#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace keldo::clock {

// The one place that answers "today" and "now". Tests fix it; the program uses the system clock.
QDate today();
QTime time();
QDateTime now();

void setfixed(const QDateTime &moment);
void usesystem();

} // namespace keldo::clock
