// OPTION AUDIO: names the pins of the board's audio output. Tavrino always sounds through
// the PC, but the option gates PLAY and holds its pins as system pins, as on the board.
// The option is kept in the settings (AudioOptionText with AudioPins).
#include <algorithm>

#include "audio/audio.h"
#include "audio/audio_private.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "hardware/hardware.h"
#include "language/number_format.h"
#include "core/settings_record.h"

namespace tav {

namespace {

// Parses OPTION AUDIO into a text and a list of GP numbers kept in Settings.Board, and marks those
// pins as owned in PinTable. The command only checks and stores the two values before it calls
// ReportKeptOptions; ClaimAudioPins turns them into pin ownership. The text doubles as the enabled
// flag that AudioEnabled reads.
constexpr size_t kMaxPins = 8;

bool IsAudioOwner(const Text& owner) { return owner.compare(0, 6, u"AUDIO ") == 0; }

} // namespace

bool AudioEnabled() { return !Settings.Board.AudioOptionText.empty(); }

void ClaimAudioPins() {
  BoardSettings& b = Settings.Board;
  if (b.AudioPins.empty()) b.AudioOptionText.clear();
  // Old audio claims go first, so that pins dropped from the list become free and pins still on it
  // pass the kPinOff test below.
  for (PinRecord& pin : PinTable)
    if (pin.PinMode == kPinOwned && IsAudioOwner(pin.PinOwner)) {
      pin.PinMode = kPinOff;
      pin.PinOwner.clear();
    }
  // The two-pin form is stored as "GP18, GP19", the others with their keyword first, so the
  // opening letters tell which owner names to use.
  const bool pwm = b.AudioOptionText.compare(0, 2, u"GP") == 0;
  for (size_t i = 0; i < b.AudioPins.size(); ++i) {
    const int gp = b.AudioPins[i];
    // A pin out of range or held by another owner is skipped without an error.
    if (gp < 0 || gp >= kPinCount || PinTable[gp].PinMode != kPinOff) continue;
    PinTable[gp].PinMode = kPinOwned;
    PinTable[gp].PinOwner = pwm ? Text(i == 0 ? u"AUDIO L" : u"AUDIO R")
                                : u"AUDIO " + FormatNumber(double(i + 1));
  }
  RefreshPinViews();
}

// OPTION AUDIO left_pin, right_pin | OPTION AUDIO SPI|VS1053|I2S pin, pin [, pin ...] |
// OPTION AUDIO DISABLE
void CmdOptionAudio() {
  if (CommandBoxActive == 0) {
    RaiseError(u"Invalid in a program");
    return;
  }
  BoardSettings& b = Settings.Board;
  if (MatchKeyword(u"DISABLE")) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // The text stays for now: ClaimAudioPins empties it once it finds no pins, and until then
    // AudioEnabled still returns true.
    b.AudioPins.clear();
    ReportKeptOptions();
    return;
  }
  Text form;
  for (const char16_t* word : {u"SPI", u"VS1053", u"I2S"})
    if (MatchKeyword(word)) {
      form = word;
      break;
    }
  std::vector<int> pins;
  do {
    const int gp = ParsePinArgument();
    if (ErrorPending) return;
    if (pins.size() == kMaxPins) {
      RaiseError(u"OPTION AUDIO: too many pins");
    } else if (gp < 0 || gp >= kPinCount) {
      RaiseError(u"OPTION AUDIO: GP0 to GP29");
    } else if (std::find(pins.begin(), pins.end(), gp) != pins.end()) {
      // Pins already held by audio are accepted, so the option can be given again over its own
      // pins.
      RaiseError(u"OPTION AUDIO: the same pin twice");
    } else if (PinTable[gp].PinMode != kPinOff && !IsAudioOwner(PinTable[gp].PinOwner)) {
      RaiseError(u"Pin " + FormatNumber(PhysicalPinOf(gp)) + u" is already in use");
    }
    if (ErrorPending) return;
    pins.push_back(gp);
  } while (AcceptToken(u","));
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (form.empty()) {
    if (pins.size() != 2) {
      RaiseError(u"Use OPTION AUDIO left_pin, right_pin (a PWM A and B pair, e.g. GP18, GP19)");
      return;
    }
    // GP18, GP19 passes (18 is even, 19 follows it); GP19, GP20 and GP18, GP17 fail.
    if (pins[0] % 2 != 0 || pins[1] != pins[0] + 1) {
      RaiseError(u"OPTION AUDIO: the pins must be the A and B pins of one PWM channel, e.g. "
                 u"GP18, GP19 (PWM1A, PWM1B)");
      return;
    }
  } else if (pins.size() < 2) {
    RaiseError(u"OPTION AUDIO " + form + u": give its pins (see the manual)");
    return;
  }
  Text text = form.empty() ? Text() : form + u" ";
  for (size_t i = 0; i < pins.size(); ++i) text += (i ? u", GP" : u"GP") + FormatNumber(pins[i]);
  b.AudioOptionText = text;
  b.AudioPins = pins;
  ReportKeptOptions();
}

} // namespace tav
