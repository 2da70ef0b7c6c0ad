// pack: the RAR 2.0 writer's front end.
#include <cstdio>

#include "Commands.h"

namespace mediatool {

int PackCommand(int, char**) {
  std::fprintf(stderr, "mediatool pack: not available yet\n");
  return 1;
}

}  // namespace mediatool
