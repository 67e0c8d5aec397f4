#include "core/shared_state.h"

namespace korvi {

SharedState* sharedState = nullptr;

}  // namespace korvi
