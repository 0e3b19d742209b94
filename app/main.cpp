// Tavrino: the program on the wx toolkit.
#include <string>
#include <vector>

#include "app/startup.h"

int main(int argc, char** argv) {
  tav::StartOptions options;
  for (int i = 1; i < argc; i++)
    options.Arguments.push_back(argv[i]);
  options.ToolkitArgc = &argc;
  options.ToolkitArgv = argv;
  return tav::TavrinoMain(options);
}
