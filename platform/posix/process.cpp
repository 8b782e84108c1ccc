/*
 * Readies the process before any file work by opening `/dev/null` on each closed standard
 * descriptor, so later opens never land on 0–2. It also ignores SIGPIPE and SIGXFSZ and makes a
 * failed allocation end the run.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <new>

#include "platform/fatal.h"
#include "platform/open_file.h"

namespace segdur {

void prepare_process() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // Only EBADF means the descriptor is closed.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (opened < 0) fatal_open_read("/dev/null");
    if (opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::set_new_handler([] { fatal_out_of_memory(); });
}

char** program_arguments(int, char** argv) { return argv; }

std::filesystem::path native_path(const char* path) { return path; }

}  // namespace segdur
