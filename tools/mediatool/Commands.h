// The sub-commands of mediatool. Each takes the arguments after its own name and returns the
// process exit code; errors are one line on standard error.
#pragma once

namespace mediatool {

int ListCommand(int argc, char** argv);     // list ARCHIVE
int ExtractCommand(int argc, char** argv);  // extract ARCHIVE ENTRY [-p PASSWORD] [-o FILE]
int TestCommand(int argc, char** argv);     // test ARCHIVE [-p PASSWORD]
int PackCommand(int argc, char** argv);     // pack OUT.rar [--store] [--solid] [-C DIR] PATH... [-C DIR PATH...]
int ResourceCompilerCommand(int argc, char** argv);  // rc SCRIPT [-I DIR]... --asm S --table CPP [--depfile D]

}  // namespace mediatool
