#include "core/host.h"

namespace tav {

HostServices Host;

} // namespace tav
