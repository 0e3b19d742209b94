// FluidSynth behind midi_synth.h, rendered on the sound output's mixer thread. The
// library is opened with the synthesiser.
#include "platform/midi/midi_synth.h"

#include <fluidsynth.h>

#include <atomic>

#include "platform/audio/sound_out.h"
#include "platform/loader/library_loader.h"

namespace tav {

namespace {

// The list is expanded twice, once into the typed pointers of Fluid and once into the loader
// entries that fill them. A function called through Fluid has to be named here, and one name the
// library lacks makes the whole load fail.
#define TAV_FLUID_FUNCTIONS(X)                                                                 \
  X(delete_fluid_settings) X(delete_fluid_synth) X(fluid_set_log_function)                     \
  X(fluid_settings_setnum) X(fluid_synth_cc) X(fluid_synth_channel_pressure)                   \
  X(fluid_synth_key_pressure) X(fluid_synth_noteoff) X(fluid_synth_noteon)                     \
  X(fluid_synth_pitch_bend) X(fluid_synth_program_change) X(fluid_synth_sfload)                \
  X(fluid_synth_system_reset) X(fluid_synth_write_s16) X(new_fluid_settings) X(new_fluid_synth)

struct {
  TAV_FLUID_FUNCTIONS(TAV_FUNCTION_POINTER)
} Fluid;
#define TAV_FLUID_ENTRY(name) TAV_FUNCTION_ENTRY(Fluid, name),
OptionalLibrary FluidLibrary{"the MIDI synthesiser (FluidSynth)",
                             {"libfluidsynth.so.3", "libfluidsynth.so"},
                             {TAV_FLUID_FUNCTIONS(TAV_FLUID_ENTRY)}};

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

fluid_settings_t* SynthSettings = nullptr;
// Null while there is no synth. It is atomic because RenderSynth loads it on the mixer thread
// while opening and closing store it elsewhere.
std::atomic<fluid_synth_t*> Synth{nullptr};
uint32_t LastMessage = 0;
int64_t MessageCount = 0;

// Left goes to offset 0 and right to offset 1, both in steps of 2, so frame 3 fills samples[6] and
// samples[7]; the buffer must hold 2 * frames values. Without a synth it is left untouched.
void RenderSynth(int16_t* samples, int frames) {
  fluid_synth_t* synth = Synth.load();
  if (synth) Fluid.fluid_synth_write_s16(synth, frames, samples, 0, 2, samples, 1, 2);
}

void QuietLogger(int, const char*, void*) {}

} // namespace

bool OpenMidiSynth() {
  if (!SoundOutputOpen()) return false;
  // ReleaseMidiSynth only took the renderer out of the mix, so putting it back is enough here.
  if (Synth.load()) {
    SetExtraMixSource(RenderSynth);
    return true;
  }
  if (!LoadOptionalLibrary(FluidLibrary)) return false;
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
    Fluid.fluid_set_log_function(level, QuietLogger, nullptr);
  SynthSettings = Fluid.new_fluid_settings();
  if (!SynthSettings) return false;
  Fluid.fluid_settings_setnum(SynthSettings, "synth.sample-rate", 44100.0);
  fluid_synth_t* synth = Fluid.new_fluid_synth(SynthSettings);
  // A synth without its sound font counts as a failure. The synth is freed before the settings it
  // was built from, and Synth is still null, so a later call starts afresh.
  if (!synth || Fluid.fluid_synth_sfload(synth, kSoundFont, 1) == FLUID_FAILED) {
    if (synth) Fluid.delete_fluid_synth(synth);
    Fluid.delete_fluid_settings(SynthSettings);
    SynthSettings = nullptr;
    return false;
  }
  // Published only once the font is in, and before the mixer gets the callback, so the first
  // render finds it ready.
  Synth.store(synth);
  SetExtraMixSource(RenderSynth);
  return true;
}

bool MidiSynthOpen() { return Synth.load() != nullptr; }

void ReleaseMidiSynth() {
  SetExtraMixSource(nullptr);
  ResetMidiSynth();
}

void SendMidiShortMessage(uint32_t message) {
  // Recorded before the null check, so messages sent while no synth exists count too.
  LastMessage = message;
  ++MessageCount;
  fluid_synth_t* synth = Synth.load();
  if (!synth) return;
  // For example 0x643C91 splits into status 0x90, channel 1, note 60 and velocity 100.
  const int status = int(message & 0xF0);
  const int channel = int(message & 0x0F);
  const int d1 = int((message >> 8) & 0x7F);
  const int d2 = int((message >> 16) & 0x7F);
  switch (status) {
  case 0x80: Fluid.fluid_synth_noteoff(synth, channel, d1); break;
  case 0x90: Fluid.fluid_synth_noteon(synth, channel, d1, d2); break;
  case 0xA0: Fluid.fluid_synth_key_pressure(synth, channel, d1, d2); break;
  case 0xB0: Fluid.fluid_synth_cc(synth, channel, d1, d2); break;
  case 0xC0: Fluid.fluid_synth_program_change(synth, channel, d1); break;
  case 0xD0: Fluid.fluid_synth_channel_pressure(synth, channel, d1); break;
  // The bend is 14 bits, low seven first: d1 = 0 and d2 = 64 give 8192, the centre.
  case 0xE0: Fluid.fluid_synth_pitch_bend(synth, channel, d1 | (d2 << 7)); break;
  default: break; // system messages: nothing for a synth
  }
}

void ResetMidiSynth() {
  if (fluid_synth_t* synth = Synth.load()) Fluid.fluid_synth_system_reset(synth);
}

void CloseMidiSynth() {
  fluid_synth_t* synth = Synth.load();
  if (!synth) return;
  // SetExtraMixSource returns once the mixer thread has left RenderSynth.
  SetExtraMixSource(nullptr);
  Synth.store(nullptr);
  Fluid.delete_fluid_synth(synth);
  Fluid.delete_fluid_settings(SynthSettings);
  SynthSettings = nullptr;
}

uint32_t LastMidiShortMessage() { return LastMessage; }
int64_t MidiShortMessageCount() { return MessageCount; }

} // namespace tav
