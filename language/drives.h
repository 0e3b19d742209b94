// The simulated board's two drives: A: (its flash file system) and B: (the SD card),
// each an ordinary folder on the PC. This file owns the drive state, turns the paths an
// MMBasic program writes into PC paths, settles the default drive folders, applies a
// folder the user chooses, and keeps the flash folder with its fixed files.
//
// Every statement that names a file on a drive turns the name into a PC path with
// PicoPathToPcPath before it touches the PC's file system; none builds PC paths itself.
// The result never lies outside the drive's folder: ".." stops at the drive's root, a
// PC-style absolute name is taken as a name on the drive, and a symbolic link inside
// the drive that leads out of it is refused.
//
// PC folders here end in "/" (this platform's separator). The settings that outlive a
// run (the chosen folders, the recent lists, the SD card's pin and presence) live in
// Settings.Board (shell/settings.h) and are used from there.
#pragma once
#include <cstdint>

#include "core/text.h"

namespace tav {

inline Text DriveARoot;              // PC folder of drive A:; ends in "/" once settled
inline Text DriveBRoot;              // PC folder of drive B:; ends in "/" once settled
inline int CurrentDrive = 0;         // 0 = A:, 1 = B:
inline Text DriveACurrentDir = u"/"; // "/" or "/dir/sub/"
inline Text DriveBCurrentDir = u"/";
inline Text FlashFolder; // the settings folder + "Flash/"; "" until settled

// The drive state at its start values, with the roots taken from the settings
// (start-up, after LoadSettings).
void TakeDriveSettings();

// The normalised absolute Pico path of path$ (no drive letter): starts with "/", no
// "." or ".." parts, no empty parts, no trailing "/" (the root is "/").
Text NormalisePicoPath(std::u16string_view path);
// 0 for a path starting "A:", 1 for "B:" (either case), else CurrentDrive.
int PathDrive(std::u16string_view path);
// The PC file or folder for a Pico path. "" with an error raised (RaiseError) when drive
// B: is unavailable, when the name holds a NUL, or when it would lead outside the
// drive's folder through a symbolic link. A name that does not exist as written is
// matched against the folder's entries without regard to case.
Text PicoPathToPcPath(std::u16string_view path);
// 1 when drive B: can be used (its folder made valid); 0 with an error raised.
int CheckSdCard();

// DriveARoot an existing absolute folder ending in "/": never the program's own folder
// nor one that holds a "commands" folder; by default the program's "Drive A" folder,
// else "Tavrino Drive A" in the documents folder.
void EnsureDriveAFolder();
// The same for DriveBRoot ("Drive B", "Tavrino Drive B"), without the two refusals.
void EnsureDriveBFolder();
// Applies a chosen folder ("" = the default): the setting, the recent list, the current
// folder back to "/", the status text and the menu bar.
void UseDriveAFolder(const Text &folder);
void UseDriveBFolder(const Text &folder);
// Folder requester, then UseDriveAFolder / UseDriveBFolder; a cancel changes nothing.
void ChooseDriveAFolder();
void ChooseDriveBFolder();
// The recent-folder menu items: entry index applied when it is an existing folder.
void UseRecentDriveAFolder(int index);
void UseRecentDriveBFolder(int index);

// "A:/" or "A:/dir/sub" (B: when the current drive is B:).
Text CurrentDirectoryText();
// The size of a drive in bytes: drive A: 1474560 (2621440 on an RP2350 board), drive B:
// the SD card's 3965190144.
int64_t DriveSizeBytes(int drive);
// Bytes taken by the files on drive A:, in every folder below its root. Links are not
// followed and count nothing; a file's size is its length, holes and all.
int64_t DriveAUsedBytes();
// The same count for the files in and below a PC folder (drive B:'s root).
int64_t FolderUsedBytes(const Text& root);
// The same count for drive 0 (A:) or 1 (B:).
int64_t DriveUsedBytes(int drive);
// The drive (0 or 1) whose folder holds a PC path made by PicoPathToPcPath; -1 for none.
int DriveOfPcPath(const Text& pcPath);
// "A:" or "B:".
Text DriveName(int drive);
// True when what a PC path names, its links followed, exists and lies inside the folder
// of the drive that holds the path (a link out of the drive gives false).
bool LeadsInsideDrive(const Text& pcPath);
// The message of a file too large for its use: name + " is too large (" + size +
// " bytes; " + limit + ")", limit saying what holds how much.
Text TooLargeText(const Text& name, int64_t size, const Text& limit);
// True when the regular file at pcPath holds at most maxBytes bytes (or is no regular
// file: the caller's read then fails with its own message); else false with
// TooLargeText raised. Readers call it before they read anything.
bool FileFitsUse(const Text& pcPath, const Text& name, int64_t maxBytes, const Text& limit);
// The length of the regular file at a PC path (a final link followed); -1 for anything
// else.
int64_t RegularFileSize(const Text& pcPath);

// What the board's flash holds: a flash slot (the library lives in slot 3) takes 128 K,
// the program 180 K (316 K on an RP2350 board). The readers of programs refuse bigger
// files, measured as they lie on the drive.
constexpr int64_t kFlashSlotBytes = 131072;
int64_t ProgramFlashBytes();
// The limit phrases of TooLargeText for them.
Text FlashSlotLimitText();
Text ProgramFlashLimitText();

// The flash folder and its fixed files; each path function makes the folder first.
void EnsureFlashFolder();
Text FlashSlotFileName(int slot);
Text LibraryFilePath();
Text SavedVariablesPath();

// name$ + ".bas" when the last part of the name has no extension.
Text AddBasExtension(std::u16string_view name);
// The bytes text$ takes as a UTF-8 file with CR LF line ends.
int64_t Utf8SizeWithCrlf(std::u16string_view text);

// Tests start from a clean drive state (empty roots, drive A:, both folders "/").
void ResetDriveStateForTests();

} // namespace tav
