// G-code lines for the stepper controller: straight moves (G0 to G3), dwells (G4), homing
// (G28), distance modes (G90, G91), position setting (G92) and the spindle (M3 to M5).
// Other codes are accepted and reported as not simulated.
#include <charconv>
#include <string>

#include "core/host.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/text.h"
#include "hardware/stepper.h"
#include "language/number_format.h"

namespace tav {

namespace {

constexpr char16_t kAxisLetters[] = u"XYZA";

bool IsNumberChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+';
}

// The longest run of number characters from p on, read as a decimal number (its valid
// beginning; nothing valid reads as 0). p is left after the run.
double ReadWordNumber(std::u16string_view line, size_t& p) {
  std::string run;
  while (p < line.size() && IsNumberChar(line[p])) run += char(line[p++]);
  const char* first = run.data();
  const char* last = run.data() + run.size();
  if (first != last && *first == '+') ++first;
  double value = 0;
  std::from_chars(first, last, value);
  return value;
}

// 1 when target lies within the axis's soft limits (or it has none); else raises the
// soft-limit message.
int CheckSoftLimit(int axis, double target) {
  if (axis >= 3 || !StepperState.LimitEnabled[axis]) return 1;
  const double low = StepperState.LimitMin[axis];
  const double high = StepperState.LimitMax[axis];
  if (target >= low && target <= high) return 1;
  RaiseError(u"STEPPER: " + Text(1, kAxisLetters[axis]) + FixedText(target, 3) +
             u" is outside the soft limits (" + FixedText(low, 3) + u" to " +
             FixedText(high, 3) + u")");
  return 0;
}

} // namespace

void ExecuteGcodeLine(std::u16string_view text) {
  Text line = UpperText(TrimSpaces(text));
  if (const size_t semicolon = line.find(u';'); semicolon != Text::npos) {
    line.resize(semicolon);
    line = Text(TrimSpaces(line));
  }

  Text code;
  double value[kStepperAxes] = {};
  bool given[kStepperAxes] = {};
  int64_t dwell = 0;
  size_t p = 0;
  while (p < line.size()) {
    const char16_t letter = line[p++];
    if (letter == u' ' || letter == u'\t') continue;
    if (letter == u'(') {
      // A comment in brackets: its letters are no words.
      while (p < line.size() && line[p] != u')') ++p;
      if (p < line.size()) ++p;
      continue;
    }
    const double number = ReadWordNumber(line, p);
    switch (letter) {
    case u'G':
    case u'M':
      // A second code only follows a move code (G90 G1 X10 keeps the G90).
      if (!code.empty() && code != u"G0" && code != u"G1") {
        p = line.size();
        break;
      }
      code = Text(1, letter) + DecimalText(TruncToInt64(number));
      break;
    case u'X': value[0] = number, given[0] = true; break;
    case u'Y': value[1] = number, given[1] = true; break;
    case u'Z': value[2] = number, given[2] = true; break;
    case u'A': value[3] = number, given[3] = true; break;
    case u'F': StepperFeedRate = number; break;
    case u'S': StepperState.SpindleSpeed = number; break;
    case u'P': dwell = RoundToInt64(number); break;
    default: break; // N, I, J, K, R, T ...: not used here
    }
  }
  if (code.empty()) code = u"G1";

  if (code == u"G0" || code == u"G1" || code == u"G2" || code == u"G3") {
    // Every target is checked before any moves, so a refused line leaves the
    // commanded position where the queue ends.
    double target[kStepperAxes];
    for (int axis = 0; axis < kStepperAxes; ++axis) {
      target[axis] = StepperPosition[axis];
      if (!given[axis]) continue;
      target[axis] = StepperState.Relative ? StepperPosition[axis] + value[axis] : value[axis];
      if (!CheckSoftLimit(axis, target[axis])) return;
    }
    std::copy(target, target + kStepperAxes, StepperPosition);
    QueueStepperMove(kStepperMove, code == u"G0" ? 1 : 0, 0);
  } else if (code == u"G4") {
    QueueStepperMove(kStepperDwell, 0, dwell);
  } else if (code == u"G28") {
    for (double& position : StepperPosition) position = 0;
    QueueStepperMove(kStepperMove, 1, 0);
    StepperState.Homed = 1;
  } else if (code == u"G90") {
    StepperState.Relative = 0;
  } else if (code == u"G91") {
    StepperState.Relative = 1;
  } else if (code == u"G92") {
    for (int axis = 0; axis < kStepperAxes; ++axis)
      if (given[axis]) StepperPosition[axis] = StepperCurrentPosition[axis] = value[axis];
  } else if (code == u"M3" || code == u"M4") {
    if (StepperState.SpindleSpeed == 0) StepperState.SpindleSpeed = 1;
  } else if (code == u"M5") {
    StepperState.SpindleSpeed = 0;
  } else if (code != u"G17" && code != u"G20" && code != u"G21" && code != u"M2" &&
             code != u"M30") {
    Host.LogActivity(u"STEPPER: " + code + u" is not simulated");
  }

  if (!StepperState.Running && StepperQueue.size() == 1)
    Host.LogActivity(u"STEPPER: moves wait in the buffer until STEPPER RUN");
  Host.LogActivity(u"STEPPER " + line + u"  ->  buffered to X" + FixedText(StepperPosition[0], 3) +
                   u" Y" + FixedText(StepperPosition[1], 3) + u" Z" +
                   FixedText(StepperPosition[2], 3));
}

} // namespace tav
