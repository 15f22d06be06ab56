/*
 * Opens the letter window for a record window's Print Letters. It sets lettermode so that
 * Command2_Click knows the kind and whether to print the whole list or the shown record.
 */
#include "correspondence/letterhandoff.h"

#include "core/recordwindow/recordwindow.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "correspondence/customerlists.h"
#include "correspondence/letter.h"

namespace keldo {

bool handoffletters(int kind, bool recordmode, const QString &emptyviewtext, QWidget *parent)
{
    if (!recordmode && !handofflist(kind, emptyviewtext, parent))
        return false;
    // Odd modes print the whole list, even ones the record on screen.
    state().lettermode = static_cast<quint8>(recordmode ? 2 * kind : 2 * kind - 1);
    letter &window = form<letter>();
    window.show();
    window.raise();
    window.activateWindow();
    return true;
}

bool printletters(RecordWindow &window, const QString &emptyviewtext)
{
    const bool recordmode = !window.gridmode();
    // The result of saverecord is not used, so the letter window opens even when the save was
    // refused.
    if (recordmode)
        window.saverecord();
    return handoffletters(window.setup().kind, recordmode, emptyviewtext, &window);
}

} // namespace keldo
