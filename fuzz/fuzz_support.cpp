/*
 * Supports a fuzzing build. Its end_run throws RunEnded in place of exiting, so a fuzz target can
 * catch a reported error and go on. silence_standard_output sends standard output to /dev/null, on
 * its first call only. write_scratch_file creates one scratch file on first use, in /dev/shm when
 * that exists and otherwise in the temporary directory. Every later call overwrites that file, and
 * it is removed at exit. require aborts the process when a condition fails.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/fatal.h"

namespace segdur {

// The fuzzing build's end of a run: the message that text/fatal.cpp
// composed, thrown instead of exit(1).
void end_run(MessageStream, std::string_view message) {
  // Throwing, unlike exit, unwinds the caller's frames, so their destructors run.
  throw fuzzing::RunEnded{std::string(message)};
}

namespace fuzzing {

namespace {

// Empty until the first write_scratch_file call; remove_scratch_file reads it at exit.
std::string scratch_path;

void remove_scratch_file() {
  if (!scratch_path.empty()) std::remove(scratch_path.c_str());
}

}  // namespace

void silence_standard_output() {
  static bool done = false;
  if (done) return;
  done = true;
  // Both buffers are flushed before dup2, so output already buffered goes to the old standard
  // output, not to /dev/null.
  std::cout.flush();
  std::fflush(stdout);
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    // If /dev/null cannot be opened, standard output is left as it was.
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
  }
}

std::string write_scratch_file(const uint8_t* data, std::size_t size) {
  if (scratch_path.empty()) {
    const std::filesystem::path dir =
        std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                            : std::filesystem::temp_directory_path();
    std::string name = (dir / "segdur-fuzz-XXXXXX").string();
    // mkstemp fills in the XXXXXX of name in place and creates the file, so name then holds the
    // real path.
    const int fd = mkstemp(name.data());
    require(fd >= 0, "cannot create the scratch file");
    close(fd);
    scratch_path = name;
    // Registered only once, because this branch runs only while scratch_path is empty.
    std::atexit(remove_scratch_file);
  }
  // trunc keeps a shorter input from leaving bytes of the previous input at the end.
  std::ofstream out(scratch_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  require(!out.fail(), "cannot write the scratch file");
  return scratch_path;
}

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  // abort, not end_run, so that a broken invariant is never caught as a RunEnded.
  std::abort();
}

}  // namespace fuzzing
}  // namespace segdur
