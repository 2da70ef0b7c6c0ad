// list, extract and test: the archive reader's front end.
#include <cstdio>

#include "Commands.h"

namespace mediatool {

int ListCommand(int, char**) {
  std::fprintf(stderr, "mediatool list: not available yet\n");
  return 1;
}

int ExtractCommand(int, char**) {
  std::fprintf(stderr, "mediatool extract: not available yet\n");
  return 1;
}

int TestCommand(int, char**) {
  std::fprintf(stderr, "mediatool test: not available yet\n");
  return 1;
}

}  // namespace mediatool
