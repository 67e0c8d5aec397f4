// The window services' process-wide handles: the anchor block of
// WinInitialize and the message queue of WinCreateMsgQueue, kept from
// start-up to shut-down. The wizard starts its timer on the anchor block.
#pragma once

#include "platform/api/os2def.h"

namespace korvi {

extern HAB anchorBlock;
extern HMQ messageQueue;

}  // namespace korvi
