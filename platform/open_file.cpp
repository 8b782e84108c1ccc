/*
 * Wraps opening, flushing and closing of files so that any failure ends the run through fatal.h
 * with a message that names the path. Each open clears errno first, so fail_open can tell a
 * failure for want of memory from any other. Write failures go through fail_write, which removes
 * the incomplete file only when the path itself names a regular file.
 */
#include "platform/open_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/fatal.h"

namespace segdur {

namespace {

// Removes what `path` names when the path itself is a regular file; a
// symlink is looked at, not followed, and anything else is left alone.
void remove_if_regular_file(const char* path) {
  std::error_code ignored;
  if (std::filesystem::symlink_status(native_path(path), ignored).type() ==
      std::filesystem::file_type::regular) {
    std::filesystem::remove(native_path(path), ignored);
  }
}

[[noreturn]] void fail_write(const char* path) {
  if (path != nullptr) remove_if_regular_file(path);
  fatal_write(path);
}

}  // namespace

void fail_open(const char* path, bool for_writing) {
  // errno was cleared just before the open, so ENOMEM here comes from that open.
  if (errno == ENOMEM) fatal_out_of_memory();
  if (for_writing) fatal_open_write(path);
  fatal_open_read(path);
}

void open_input_or_die(std::ifstream& stream, const char* path, std::ios::openmode mode) {
  std::error_code ignored;
  if (path == nullptr || stream.is_open()) fatal_open_read(path);
  const std::filesystem::path native = native_path(path);
  if (std::filesystem::is_directory(native, ignored)) fatal_open_read(path);
  errno = 0;
  stream.open(native, mode | std::ios::binary);
  if (!stream.is_open()) fail_open(path, false);
}

void check_read_or_die(const std::istream& stream, const char* path) {
  if (stream.bad()) fatal_read(path);
}

void open_output_or_die(std::ofstream& stream, const char* path, std::ios::openmode mode) {
  if (path == nullptr || stream.is_open()) fatal_open_write(path);
  errno = 0;
  stream.open(native_path(path), mode);
  if (!stream.is_open()) fail_open(path, true);
}

void close_output_or_die(std::ofstream& stream, const char* path) {
  stream.close();
  // close sets failbit when its flush or the close fails, and a failbit from earlier writes stays
  // set, so this one check covers both.
  if (stream.fail()) fail_write(path);
}

void flush_output_or_die(std::ostream& stream, const char* path) {
  stream.flush();
  if (stream.fail()) fail_write(path);
}

void flush_standard_output_or_die() {
  std::cout.flush();
  // The C++ stream and stdio buffer separately, so both are flushed; ferror also catches errors
  // left by earlier stdio writes.
  const bool flushed = std::fflush(stdout) == 0;
  if (!flushed || std::cout.fail() || std::ferror(stdout) != 0) fatal_standard_output();
}

}  // namespace segdur
