// Spoken text through the espeak-ng program: started with an argument vector (never a
// shell), the text written to its standard input, its end seen without waiting.
#pragma once
#include <string>

namespace tav {

// Starts "espeak-ng" (looked up on PATH) speaking the UTF-8 text at wordsPerMinute;
// the process id, or 0 when it cannot be started.
int StartSpeechProcess(const std::string& text, int wordsPerMinute);
// True while the process runs; once it has ended it is reaped and false is returned.
bool SpeechProcessRunning(int pid);
// Kills the process if it still runs and reaps it.
void StopSpeechProcess(int pid);

} // namespace tav
