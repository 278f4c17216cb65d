// mapping_file.cpp - SDL_GAMECONTROLLERCONFIG_FILE checked before SDL opens it.
#include "mapping_file.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "diagnostics.h"

namespace backend {

std::string MappingFileProblem(const char* path) {
  struct stat st {};
  if (stat(path, &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  if (S_ISFIFO(st.st_mode)) return "is a FIFO, not a regular file";
  if (S_ISDIR(st.st_mode)) return "is a directory, not a regular file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a regular file";
  if (S_ISSOCK(st.st_mode)) return "is a socket, not a regular file";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  // Whether this process may read it: opening a regular file never waits.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string("cannot be read: ") + std::strerror(errno);
  close(fd);
  return "";
}

void KeepMappingFileSafe() {
  const char* path = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE);
  if (!path || !*path) return;
  std::string problem = MappingFileProblem(path);
  if (problem.empty()) return;
  platform::Diagnostic("the controller mapping file SDL_GAMECONTROLLERCONFIG_FILE=%.200s %s; going on without it",
                       path, problem.c_str());
  // An overriding hint beats the environment, and SDL skips an empty name.
  SDL_SetHintWithPriority(SDL_HINT_GAMECONTROLLERCONFIG_FILE, "", SDL_HINT_OVERRIDE);
}

}  // namespace backend
