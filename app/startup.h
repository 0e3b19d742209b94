// Start-up and exit: gives every table and setting its start value, starts the
// platform's facilities, builds the windows, restores the remembered places, selects the
// remembered board, opens the remembered project and program; at exit writes the project
// and the settings file and closes the facilities.
//
// The program (app/main.cpp) calls TavrinoMain. basrun and the tests start the same way
// on the headless toolkit:
//
//   StartOptions options;              // options.Headless = true for basrun
//   options.Arguments = {"prog.bas"};  // the first argument is the program to open
//   if (StartTavrino(options) != 0) ...; // the main window could not be opened
//   RunMainLoopUntil([] { return RunState == kStopped; }, timeoutMs);  // app/main_loop.h
//   RunExitSequence();                 // writes the settings file (skip it to leave none)
#pragma once
#include <string>
#include <vector>

#include "core/text.h"

namespace tav {

struct StartOptions {
  // Command-line arguments after the program name; only the first is used (the program
  // file to open).
  std::vector<std::string> Arguments;
  // On the headless toolkit: the main window is built and "shown" in memory only.
  bool Headless = false;
  // Open no program at all (neither a command-line file nor the last file of the
  // settings): basrun loads its own program after start-up.
  bool OpenNoProgram = false;
  // TavrinoMain starts the toolkit with these and closes it at the end; StartTavrino
  // alone leaves the toolkit to its caller (the tests start it once for all).
  int* ToolkitArgc = nullptr;
  char** ToolkitArgv = nullptr;
};

// Start-up, every step in order, up to the start of the main loop. Returns 0, or 1 when
// the main window could not be opened (nothing is saved then; the caller ends).
int StartTavrino(const StartOptions& options);

// The whole life of the program: the toolkit, start-up, the main loop, the exit
// sequence. Returns the process's exit code: 0, also when the main window could not be
// opened; 1 only when the window toolkit itself cannot start (no display).
int TavrinoMain(const StartOptions& options);

// Closes the facilities start-up opened. Runs once, after the settings are written.
void ShutdownFacilities();
// The same for a process that ends right after it and never showed a window (basrun):
// the sound stops; the windows' records go with the process instead of being closed
// one by one.
void ShutdownFacilitiesAtExit();

// True between a successful StartTavrino and the end of the exit sequence.
bool TavrinoStarted();

} // namespace tav
