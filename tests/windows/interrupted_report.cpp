// A run interrupted while its report is written: replaces the file named
// by the first argument with a temporary beside it, then creates the file
// named by the second argument and waits to be interrupted.

#include <windows.h>

#include <fstream>

#include "platform/replaced_file.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  segdur::ReplacedFile report(argv[1]);
  report.stream() << "new contents\n" << std::flush;
  std::ofstream(argv[2]) << "waiting\n";
  ::Sleep(30000);
  return 0;
}
