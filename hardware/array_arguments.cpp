// A whole array handed to a device statement (I2C bytes, WS2812 colours).
#include "core/parse_state.h"
#include "hardware/hardware.h"
#include "interpreter/variables.h"

namespace tav {

const Variable* ParseDeclaredArray(Text& name, int64_t& level) {
  name = ParseIdentifier();
  AcceptToken("(");
  AcceptToken(")");
  const Text key = name + u"()";
  level = FindVariableScope(key);
  const Variable* d = level < 0 ? nullptr : FindVariableAt(level, key);
  if (!d || d->ndims < 1) {
    RaiseError(u"Array " + name + u" is not declared");
    return nullptr;
  }
  return d;
}

} // namespace tav
