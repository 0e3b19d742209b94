// Reads a Standard MIDI File's chunks and events just far enough to know when its music
// ends: the player's own figure includes the synthesiser's seconds of release after the
// last note, and the program must hear of the end when the notes end.
#include "audio/midi_file.h"

#include <algorithm>
#include <map>
#include <vector>

namespace tav {

namespace {

struct Reader {
  std::string_view bytes;
  size_t at = 0;
  bool bad = false;

  bool Left(size_t n) const { return !bad && bytes.size() - at >= n; }
  uint32_t Byte() {
    if (!Left(1)) {
      bad = true;
      return 0;
    }
    return uint8_t(bytes[at++]);
  }
  uint32_t BigEndian(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | Byte();
    return v;
  }
  // A variable-length quantity: at most four bytes of seven bits.
  uint32_t Quantity() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const uint32_t b = Byte();
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    bad = true;
    return 0;
  }
  void Skip(uint32_t n) {
    if (!Left(n)) bad = true;
    else at += n;
  }
};

struct Track {
  uint64_t lastNoteEnd = 0; // tick
  uint64_t end = 0;         // tick of the track's last event
  bool notes = false;
};

// Walks one track's events; tempo changes go into tempos (tick -> microseconds a beat).
Track ReadTrack(std::string_view data, std::map<uint64_t, uint32_t>& tempos, bool& bad) {
  Reader r{data};
  Track t;
  uint64_t tick = 0;
  uint32_t status = 0;
  int held[16][128] = {};
  while (r.Left(1)) {
    tick += r.Quantity();
    uint32_t b = r.Byte();
    if (b == 0xFF) {
      const uint32_t type = r.Byte();
      const uint32_t length = r.Quantity();
      if (type == 0x51 && length == 3) {
        tempos[tick] = r.BigEndian(3);
      } else {
        r.Skip(length);
      }
      if (type == 0x2F) break; // end of track
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      r.Skip(r.Quantity());
      continue;
    }
    uint32_t first;
    if (b & 0x80) {
      status = b;
      first = r.Byte();
    } else {
      if (!status) {
        bad = true;
        break;
      }
      first = b; // running status
    }
    const uint32_t kind = status & 0xF0, channel = status & 0x0F;
    const uint32_t second = (kind == 0xC0 || kind == 0xD0) ? 0 : r.Byte();
    if (kind == 0x90 && second > 0) {
      ++held[channel][first & 0x7F];
      t.notes = true;
    } else if (kind == 0x80 || kind == 0x90) {
      int& h = held[channel][first & 0x7F];
      if (h > 0) {
        --h;
        t.lastNoteEnd = std::max(t.lastNoteEnd, tick);
      }
    }
  }
  if (r.bad) bad = true;
  t.end = tick;
  for (auto& channel : held)
    for (int h : channel)
      if (h > 0) t.lastNoteEnd = tick;
  return t;
}

} // namespace

int64_t MidiFileLengthMs(std::string_view bytes) {
  Reader r{bytes};
  if (!r.Left(14) || bytes.substr(0, 4) != "MThd") return 0;
  r.at = 4;
  const uint32_t headerLength = r.BigEndian(4);
  if (headerLength < 6) return 0;
  r.BigEndian(2); // format
  const uint32_t trackCount = r.BigEndian(2);
  const uint32_t division = r.BigEndian(2);
  r.Skip(headerLength - 6);
  if (r.bad || division == 0) return 0;

  std::map<uint64_t, uint32_t> tempos;
  uint64_t lastTick = 0;
  bool notes = false, bad = false;
  std::vector<uint64_t> noteEnds, trackEnds;
  for (uint32_t k = 0; k < trackCount && r.Left(8); ++k) {
    const std::string_view id = bytes.substr(r.at, 4);
    r.at += 4;
    const uint32_t length = r.BigEndian(4);
    if (!r.Left(length)) return 0;
    const std::string_view data = bytes.substr(r.at, length);
    r.at += length;
    if (id != "MTrk") continue; // an unknown chunk is skipped
    const Track t = ReadTrack(data, tempos, bad);
    if (bad) return 0;
    notes = notes || t.notes;
    noteEnds.push_back(t.lastNoteEnd);
    trackEnds.push_back(t.end);
  }
  if (trackEnds.empty()) return 0;
  lastTick = notes ? *std::max_element(noteEnds.begin(), noteEnds.end())
                   : *std::max_element(trackEnds.begin(), trackEnds.end());

  double us;
  if (division & 0x8000) {
    // SMPTE time: frames a second (the high byte, negative) times ticks a frame.
    const int frames = -int(int8_t(division >> 8));
    const int perFrame = int(division & 0xFF);
    if (frames <= 0 || perFrame == 0) return 0;
    us = double(lastTick) * 1e6 / (double(frames) * perFrame);
  } else {
    // Ticks a beat, at the tempo in force along the way (120 beats a minute at first).
    us = 0;
    uint64_t from = 0;
    uint32_t tempo = 500000;
    for (const auto& [tick, next] : tempos) {
      if (tick >= lastTick) break;
      us += double(tick - from) * tempo / division;
      from = tick;
      tempo = next;
    }
    us += double(lastTick - from) * tempo / division;
  }
  return int64_t(us / 1000 + 0.5);
}

} // namespace tav
