/*
 * Returns the one shared announcer, created on first use.
 */
#include "core/storage/contactstamps.h"

namespace keldo {

ContactStamps &contactstamps()
{
    static ContactStamps hub;
    return hub;
}

} // namespace keldo
