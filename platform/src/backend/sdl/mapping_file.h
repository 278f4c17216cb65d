// mapping_file.h - SDL_GAMECONTROLLERCONFIG_FILE, handed to SDL only when it names a regular file that can be read.
#pragma once

#include <string>

namespace backend {

// Why path cannot be SDL's controller mapping file ("is a FIFO", "cannot be
// read: Permission denied", ...), or "" when it is a regular file this process
// can open for reading. Neither opens nor reads anything that is not a
// regular file, so a FIFO without a writer cannot stop the caller.
std::string MappingFileProblem(const char* path);

// Call before SDL starts its game controllers, which read the file named by
// SDL_GAMECONTROLLERCONFIG_FILE (environment or hint) at once, and wait for
// ever for a writer when it is a FIFO. When the file is not one SDL can use,
// writes one line saying so and has SDL go on without it; the environment is
// left as it is.
void KeepMappingFileSafe();

}  // namespace backend
