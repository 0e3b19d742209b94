/*
 * Reads UF2 firmware files to find their chip, MMBasic version and fitting board, and plays a
 * firmware update on the simulated Pico. Both commands pick a file with ChooseUf2File and pass it
 * to ReadUf2Info, which scans the blocks first, falls back on the file name, and then asks the
 * board matcher. LoadUf2Info reports the result and may change the board; CopyUf2ToPico may also
 * wipe flash slots and library, sets the firmware banner and restarts. They share the board list
 * and Settings.Board, which keeps the last folder and the banner.
 */
#include "shell/uf2_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/board_commands.h"
#include "core/host.h"
#include "core/parse_state.h"
#include "core/settings_record.h"
#include "deploy/board_identity.h"
#include "interpreter/program_table.h"
#include "interpreter/trace_sync.h"
#include "language/flash_slots.h"
#include "language/library.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/status_bar.h"

namespace tav {

namespace {

namespace fs = std::filesystem;

constexpr size_t kBlockSize = 512;
constexpr uintmax_t kLargestUf2 = 64ull * 1024 * 1024;
constexpr uint32_t kFamilyFlag = 0x00002000;
// Byte positions inside a block: the flags word, the family word that counts only when kFamilyFlag
// is set, and the start of the data.
constexpr size_t kFlagsOffset = 8, kFamilyOffset = 28, kDataOffset = 32;
// The version text is 8 bytes long, so the last start, 247, ends at data byte 254. That is byte
// 286 of the block, which keeps VersionAt inside a whole 512-byte block.
constexpr size_t kVersionStarts = 248; // data offsets 0 to 247 may start the version text
const char16_t* const kUf2Patterns = u"UF2 firmware (*.uf2)|*.uf2|All files (*.*)|*.*";

// Joins four bytes, lowest first: 55 46 32 0A gives 0x0A324655, the first magic word. The cast to
// unsigned char stops bytes from 80 up being sign-extended over the higher ones. The caller must
// see to it that at + 3 lies within bytes.
uint32_t Word(const std::string& bytes, size_t at) {
    const auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

// The file's first bytes, up to limit; false when it cannot be opened or read, or its size
// is outside minimum to 64 MiB.
bool ReadFileBytes(const Text& path, uintmax_t minimum, uintmax_t limit, std::string& bytes) {
    bytes.clear();
    const fs::path pc(TextToUtf8(path));
    std::error_code ec;
    // With the error_code a missing file gives false here and no exception. The size is checked
    // before memory is set aside for the content.
    const uintmax_t size = fs::file_size(pc, ec);
    if (ec || size < minimum || size > kLargestUf2)
        return false;
    std::ifstream in(pc, std::ios::binary);
    if (!in)
        return false;
    // minimum applies to the file and limit to what is read: CopyUf2ToPico asks for a file of at
    // least 512 bytes but reads only 4.
    bytes.resize(size_t(std::min(size, limit)));
    in.read(bytes.data(), std::streamsize(bytes.size()));
    const size_t wanted = bytes.size();
    bytes.resize(size_t(in.gcount()));
    return bytes.size() == wanted; // not when the file shrank meanwhile
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "V" and d.dd.dd with a first digit of 5 to 9 at bytes[at]; the seven characters after
// the V, or "".
Text VersionAt(const std::string& bytes, size_t at) {
    // No length check here: eight bytes must follow from at, which kVersionStarts ensures.
    // "V6.00.02" gives "6.00.02".
    const char* v = bytes.data() + at;
    if (v[0] != 'V' || v[1] < '5' || v[1] > '9' || v[2] != '.' || !IsDigit(v[3]) ||
        !IsDigit(v[4]) || v[5] != '.' || !IsDigit(v[6]) || !IsDigit(v[7]))
        return Text();
    return Utf8ToText(std::string(v + 1, 7));
}

// A family outside these five values gives "", which lets ReadUf2Info still look for the chip in
// the file name.
Text ChipOfFamily(uint32_t family) {
    if (family == 0xE48BFF56)
        return u"RP2040";
    if (family >= 0xE48BFF57 && family <= 0xE48BFF5A)
        return u"RP2350";
    return Text();
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is the name.
Text FileNameOf(const Text& path) { return path.substr(path.find_last_of(u'/') + 1); }

// Only the last dot counts, so "PicoMiteV6.00.02.uf2" keeps the dots of its version. A name whose
// only dot comes first is left whole.
Text WithoutExtension(const Text& name) {
    const size_t dot = name.find_last_of(u'.');
    return dot == Text::npos || dot == 0 ? name : name.substr(0, dot);
}

// In a file name: the first V followed by a digit 5 to 9 with "." as the second and
// fifth characters after it gives the seven characters after the V.
Text VersionInName(const Text& name) {
    // Written as i + 7 < size, since size - 7 would wrap round for names shorter than that. The
    // caller passes capitals, so a small v in the file name matches too.
    for (size_t i = 0; i + 7 < name.size(); ++i) {
        if (name[i] == u'V' && name[i + 1] >= u'5' && name[i + 1] <= u'9' &&
            name[i + 2] == u'.' && name[i + 5] == u'.')
            return name.substr(i + 1, 7);
    }
    return Text();
}

// part must not be empty: an empty text is found everywhere and erases nothing, so the loop would
// not end. The caller always passes at least the "V".
void RemoveAll(Text& text, const Text& part) {
    for (size_t at = text.find(part); at != Text::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

// The board list as the board matcher reads it.
int FitBoard(const Text& device, const Text& chip) {
    std::vector<std::string> names;
    std::vector<bool> usable;
    // Both lists keep the order of BoardNames, so the matcher's index can be used on BoardNames
    // directly. A board beyond the end of BoardHasFiles counts as not usable.
    for (int i = 0; i < BoardCount && i < int(BoardNames.size()); ++i) {
        names.push_back(TextToUtf8(BoardNames[size_t(i)]));
        usable.push_back(i < int(BoardHasFiles.size()) && BoardHasFiles[size_t(i)] != 0);
    }
    return FindBoardForDevice(TextToUtf8(device), TextToUtf8(chip),
                              BoardListView{&names, &usable, TextToUtf8(BoardName)});
}

// The open-file requester of both commands; the chosen file's folder is kept for next
// time. "" when none was chosen.
Text ChooseUf2File(const Text& title) {
    const Text chosen = OpenFileRequester(title, Settings.Board.LastTransferFolder, kUf2Patterns);
    if (chosen.empty())
        return chosen;
    const size_t slash = chosen.find_last_of(u'/');
    // The slash is kept: "C:/fw/a.uf2" stores "C:/fw/". A cancelled requester has returned already
    // and leaves the old folder.
    if (slash != Text::npos)
        Settings.Board.LastTransferFolder = chosen.substr(0, slash + 1);
    return chosen;
}

// An index outside the list, such as -1 for no fitting board, gives "", which both commands take
// as no board.
Text BoardNameAt(int index) {
    return index >= 0 && index < int(BoardNames.size()) ? BoardNames[size_t(index)] : Text();
}

} // namespace

int ReadUf2Info(const Text& path, int& board, Text& version, Text& chip) {
    board = -1;
    version.clear();
    chip.clear();
    std::string bytes;
    if (!ReadFileBytes(path, kBlockSize, kLargestUf2, bytes))
        return 0;
    if (Word(bytes, 0) != kUf2FirstMagic || Word(bytes, 4) != kUf2SecondMagic)
        return 0;
    // Whole blocks only: a file of 1300 bytes has 2, and the 276 bytes left over are not looked
    // at, so no read runs past the end.
    const size_t blocks = bytes.size() / kBlockSize;
    for (size_t b = 0; b < blocks; ++b) {
        const size_t base = b * kBlockSize;
        if (Word(bytes, base + kFlagsOffset) & kFamilyFlag) {
            chip = ChipOfFamily(Word(bytes, base + kFamilyOffset));
            break; // the first flagged block names the chip, or none
        }
    }
    // The first version text in the data wins. A start at k = 10 in block 2 is byte 2 * 512 + 32 +
    // 10 = 1066 of the file.
    for (size_t b = 0; b < blocks && version.empty(); ++b)
        for (size_t k = 0; k < kVersionStarts && version.empty(); ++k)
            version = VersionAt(bytes, b * kBlockSize + kDataOffset + k);

    // In capitals, so that the searches for V and the removal of the version below do not depend
    // on how the file name was typed.
    Text name = UpperText(WithoutExtension(FileNameOf(path)));
    if (version.empty())
        version = VersionInName(name);
    if (chip.empty() && name.find(u"2350") != Text::npos)
        chip = u"RP2350";
    // The version is cut out so its digits take no part in the board match:
    // "PICOMITERP2350V6.00.02" becomes "PICOMITERP2350".
    if (!version.empty())
        RemoveAll(name, u"V" + version);
    board = FitBoard(name, chip);
    return 1;
}

void LoadUf2Info() {
    const Text path = ChooseUf2File(u"Load UF2 (information only): which firmware is it?");
    if (path.empty())
        return;
    const Text fileName = FileNameOf(path);
    const Text title = u"Tavrino - Load UF2";
    int board = -1;
    Text version, chip;
    if (!ReadUf2Info(path, board, version, chip)) {
        Host.MessageDialog(title, fileName + u" is not a UF2 firmware file.",
                           MessageOk | MessageIconWarning);
        return;
    }
    Text text = fileName + u"\n\nMMBasic version: " + (version.empty() ? u"not found" : version) +
                u"\n";
    if (!chip.empty())
        text += u"Chip: " + chip + u"\n";
    const Text boardName = BoardNameAt(board);
    if (boardName.empty()) {
        Host.MessageDialog(title,
                           text + u"Board: none of Tavrino's boards fits this file (see "
                                  u"commands\\hardware.lst)",
                           MessageOk | MessageIconInformation);
    } else if (EqualsNoCase(boardName, BoardName)) {
        Host.MessageDialog(title, text + u"Board: " + boardName + u" (Tavrino is set to it already)",
                           MessageOk | MessageIconInformation);
    } else if (Host.MessageDialog(title,
                                  text + u"Board: " + boardName + u"\n\nTavrino is set to " +
                                      BoardName + u". Change it to " + boardName + u"?",
                                  MessageYesNo | MessageIconQuestion) == AnswerYes) {
        SelectBoardByIndex(board);
    }
    // Shown whichever answer was given and whether or not a board fits.
    if (!version.empty())
        SetStatusText(fileName + u": MMBasic V" + version);
}

void CopyUf2ToPico() {
    const Text path = ChooseUf2File(u"Copy a UF2 file to the RPI-RP2 drive");
    if (path.empty())
        return;
    const Text fileName = FileNameOf(path);
    std::string head;
    // Only the first magic word is tested here, which needs no more than the 4 bytes read.
    if (!ReadFileBytes(path, kBlockSize, 4, head) || Word(head, 0) != kUf2FirstMagic) {
        Host.MessageDialog(u"Tavrino", fileName + u" is not a UF2 firmware file.",
                           MessageOk | MessageIconWarning);
        return;
    }
    if (Host.MessageDialog(u"Tavrino",
                           u"A real firmware update erases the programs in the flash slots and "
                           u"the library.\n\nErase them in the simulation too?",
                           MessageYesNo | MessageIconQuestion) == AnswerYes) {
        CmdFlash(u"ERASE ALL");
        LibraryText.clear();
        SaveLibraryFile();
        ClearError(); // the copy goes on whatever the erase met
    }
    int board = -1;
    Text version, chip;
    // The result can be ignored because the three outputs are set either way; an empty version and
    // board -1 are handled below.
    ReadUf2Info(path, board, version, chip);
    const Text stem = WithoutExtension(fileName);
    // "PicoMiteV6.00.02.uf2" gives "PicoMite MMBasic V6.00.02 (PicoMiteV6.00.02)". With no version
    // found, 7.00.00 stands in.
    Settings.Board.FirmwareBanner = u"PicoMite MMBasic V" +
                                    (version.empty() ? Text(u"7.00.00") : version) + u" (" + stem +
                                    u")";
    Host.LogActivity(u"Firmware " + fileName + u" copied to the RPI-RP2 drive");
    const Text boardName = BoardNameAt(board);
    if (!boardName.empty() && !EqualsNoCase(boardName, BoardName) &&
        Host.MessageDialog(u"Tavrino",
                           fileName + u" is firmware for " + boardName + u".\n\nSet Tavrino to " +
                               boardName + u" too?",
                           MessageYesNo | MessageIconQuestion) == AnswerYes)
        SelectBoardByIndex(board);
    // Comes last, so the restart happens with the new banner, the chosen board and any erased
    // flash already in place.
    SimulatedPicoReset();
}

} // namespace tav
