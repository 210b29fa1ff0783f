/*
 * Ends nothing itself: the status goes back to the caller unchanged.
 */
#include "platform/ProcessEnd.h"

namespace vz {

int EndProcess(int status) { return status; }

}  // namespace vz
