// PLAY TTS: the text spoken by the PC's speech program (espeak-ng); while the sound is
// muted the speech is only timed, so programs waiting for its end behave the same.
#include <algorithm>
#include <cmath>

#include "audio/audio.h"
#include "audio/audio_private.h"
#include "core/clock.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"
#include "platform/speech/speech_process.h"

namespace tav {

int SpeechWordsPerMinute(int rate) {
  const double wpm = 175.0 * std::pow(3.0, rate / 10.0);
  return int(std::clamp<int64_t>(RoundToInt64(wpm), 80, 450));
}

// PLAY TTS [PHONETIC] text$ [, speed [, pitch [, mouth [, throat]]]] [, interrupt]
void PlayTts() {
  MatchKeyword(u"PHONETIC"); // the board's phoneme mode: spoken as plain text here
  Text text = EvaluateString();
  if (ErrorPending) return;
  int64_t fields[4] = {72, 64, 128, 128}; // speed, pitch, mouth, throat
  int given = 0;
  for (; given < 4 && AcceptToken(u","); ++given) {
    SkipBlanks();
    if (CurrentChar() == u',' || AtEndOfStatement()) continue;
    fields[given] = RoundToInt64(EvaluateNumber());
    if (ErrorPending) return;
  }
  Text interrupt;
  if (given == 4 && AcceptToken(u",")) interrupt = FindPlayInterrupt();
  ExpectEndOfStatement();
  if (ErrorPending) return;
  const int64_t speed = fields[0];
  if (speed < 1 || speed > 255) {
    RaiseError(u"PLAY TTS: speed must be 1 to 255");
    return;
  }
  StopAllSound();
  AudioMode = u"TTS";
  SpeechInterruptSub = interrupt;
  if (SoundMutedSetting()) {
    ToneEndTime = NowMs() + 70 * int64_t(text.size());
    ToneInterruptSub = interrupt;
    SpeechInterruptSub.clear();
    AudioStatus(u"PLAY TTS " + text.substr(0, 40));
    return;
  }
  const int rate = int(std::clamp<int64_t>((72 - speed) / 8, -10, 10));
  // Double quotes are not spoken; the text reaches the program on its standard input,
  // so nothing in it can be taken for an option or a command.
  text.erase(std::remove(text.begin(), text.end(), u'"'), text.end());
  const int pid = StartSpeechProcess(TextToUtf8(text), SpeechWordsPerMinute(rate));
  if (!pid) {
    AudioMode = u"OFF";
    SpeechInterruptSub.clear();
    RaiseError(u"PLAY TTS: the PC's speech (espeak-ng) couldn't be started");
    return;
  }
  SpeechProcess = pid;
  AudioStatus(u"PLAY TTS " + text.substr(0, 40));
}

} // namespace tav
