// The playing time of a Standard MIDI File, read from its own events.
#pragma once
#include <cstdint>
#include <string_view>

namespace tav {

// The ms from the start to the end of the last note (a note still held when its track
// ends ends there; a file without notes lasts to the end of its longest track), with
// every tempo change applied. 0 when the bytes are no MIDI file this can read.
int64_t MidiFileLengthMs(std::string_view bytes);

} // namespace tav
