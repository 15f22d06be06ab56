#include "core/startup.h"

#include <QApplication>

namespace keldo {

int startprogram(const QString &)
{
    return 0;
}

} // namespace keldo
