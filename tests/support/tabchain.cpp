/*
 * Follows Qt's focus chain from a widget, keeping each one that takes Tab, is enabled and is
 * visible within its window, until count names are gathered.
 */
#include "tabchain.h"

#include <QWidget>

namespace keldo::test {

QStringList tabchain(QWidget *from, int count)
{
    QStringList names;
    QWidget *at = from;
    while (at && names.size() < count) {
        names << at->objectName();
        do
            at = at->nextInFocusChain();
        while (at != from
               && (!(at->focusPolicy() & Qt::TabFocus) || !at->isEnabled() || !at->isVisibleTo(at->window())));
    }
    return names;
}

} // namespace keldo::test
