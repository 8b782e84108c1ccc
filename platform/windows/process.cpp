// handle.h first: <shellapi.h> needs <windows.h> before it.
#include "platform/windows/handle.h"

#include <shellapi.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "platform/open_file.h"

namespace segdur {

void prepare_process() {
  std::set_new_handler([] { fatal_out_of_memory(); });
}

char** program_arguments(int argc, char** argv) {
  // The narrow arguments come in the ANSI code page, with look-alikes for
  // what it lacks; the wide command line holds them as typed.
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return argv;
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  if (count == argc) {
    for (int k = 0; k < count; ++k) arguments.push_back(to_utf8(wide[k]));
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
  }
  ::LocalFree(wide);
  return count == argc ? pointers.data() : argv;
}

std::filesystem::path native_path(const char* path) { return std::filesystem::path(to_wide(path)); }

}  // namespace segdur
