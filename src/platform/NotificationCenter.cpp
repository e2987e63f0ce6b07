/*
 * Holds the shared notification centre, created on the first call.
 */
#include "platform/NotificationCenter.h"

namespace pindra {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

} // namespace pindra
