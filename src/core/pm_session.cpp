#include "core/pm_session.h"

namespace korvi {

HAB anchorBlock = NULLHANDLE;
HMQ messageQueue = NULLHANDLE;

}  // namespace korvi
