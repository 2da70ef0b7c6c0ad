// mediatool: packs and reads the system's RAR 2.0 media archives and compiles the resource
// script into the executable's resource table.
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};

// Both the lookup in main and the usage text read this table, so a new command needs one row here
// and its declaration in Commands.h.
const Command kCommands[] = {
    {"list", mediatool::ListCommand, "list ARCHIVE"},
    {"extract", mediatool::ExtractCommand, "extract ARCHIVE ENTRY [-p PASSWORD] [-o FILE]"},
    {"test", mediatool::TestCommand, "test ARCHIVE [-p PASSWORD]"},
    {"pack", mediatool::PackCommand, "pack OUT.rar [--store] [--solid] [-C DIR] PATH..."},
    {"rc", mediatool::ResourceCompilerCommand, "rc SCRIPT [-I DIR]... --asm OUT.S --table OUT.cpp [--depfile OUT.d]"},
};

// Returns 2 so that main can pass it straight on as the exit status.
int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& command : kCommands) std::fprintf(stderr, "  mediatool %s\n", command.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  // Handlers get only what follows the command name: "mediatool list a.rar" calls ListCommand with
  // argc 1 and argv[0] "a.rar".
  for (const Command& command : kCommands)
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
  std::fprintf(stderr, "mediatool: unknown command '%s'\n", argv[1]);
  return Usage();
}
