// The password of an OPTION WIFI line never appears in the deploy log, its file or
// the copied log: it is replaced by asterisks wherever a line carries one.
#pragma once
#include <string>

namespace tav {

std::string MaskWifiPassword(const std::string &line);

} // namespace tav
