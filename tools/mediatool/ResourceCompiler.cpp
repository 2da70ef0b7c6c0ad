// rc: compiles media/'s resource script into the executable's resource table.
//
// The script has one resource a line:
//     ID-OR-NAME  TYPE  "file"
// where ID-OR-NAME is a number or a bare name, TYPE is one of the standard types (BITMAP, ICON,
// DIALOG, RCDATA) or any other name (a custom type such as MediaData), and the file is looked
// up relative to the script's folder, then to each -I folder in turn. Lines starting with //
// or # are comments.
//
// The output is an assembler file that pulls every file in with .incbin, and a C++ file with
// the table the layer's FindResourceA reads. The assembler file records each input's size and
// time, so a changed input changes it and it is assembled again.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"

namespace mediatool {
namespace {

struct ResourceLine {
  std::string name;  // upper-case name, empty when the name is an id
  unsigned nameId = 0;
  std::string type;  // upper-case custom type, empty when the type is an id
  unsigned typeId = 0;
  std::string path;  // resolved input file
  long long size = 0;
  long long mtime = 0;
};

struct Options {
  std::string script;
  std::vector<std::string> searchDirs;
  std::string asmOut;
  std::string tableOut;
  std::string depfileOut;
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsNumber(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return std::stoul(text) <= 0xFFFF;
}

unsigned StandardTypeId(const std::string& upperType) {
  static const struct {
    const char* name;
    unsigned id;
  } kTypes[] = {{"CURSOR", 1}, {"BITMAP", 2}, {"ICON", 3}, {"MENU", 4}, {"DIALOG", 5}, {"RCDATA", 10}};
  for (const auto& type : kTypes)
    if (upperType == type.name) return type.id;
  return 0;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool StatFile(const std::string& path, long long* size, long long* mtime) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *size = info.st_size;
  *mtime = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  return true;
}

bool ResolvePath(const Options& options, const std::string& file, ResourceLine* line) {
  std::vector<std::string> candidates;
  if (!file.empty() && file[0] == '/') {
    candidates.push_back(file);
  } else {
    candidates.push_back(FolderOf(options.script) + "/" + file);
    for (const std::string& dir : options.searchDirs) candidates.push_back(dir + "/" + file);
  }
  for (const std::string& candidate : candidates) {
    if (StatFile(candidate, &line->size, &line->mtime)) {
      line->path = candidate;
      return true;
    }
  }
  return false;
}

// Splits "NAME TYPE "file"" into its three words; false when the line has another shape.
bool SplitLine(const std::string& text, std::string* name, std::string* type, std::string* file) {
  std::istringstream in(text);
  if (!(in >> *name >> *type)) return false;
  in >> std::ws;
  if (in.get() != '"') return false;
  std::getline(in, *file, '"');
  if (in.eof() && in.fail()) return false;
  std::string rest;
  in >> rest;
  return rest.empty() || rest.rfind("//", 0) == 0;
}

bool ParseScript(const Options& options, std::vector<ResourceLine>* lines) {
  std::ifstream in(options.script);
  if (!in) {
    std::fprintf(stderr, "mediatool rc: cannot read %s\n", options.script.c_str());
    return false;
  }
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos || text[first] == '#' || text.compare(first, 2, "//") == 0) continue;
    std::string name, type, file;
    if (!SplitLine(text, &name, &type, &file)) {
      std::fprintf(stderr, "%s:%d: expected: ID TYPE \"file\"\n", options.script.c_str(), number);
      return false;
    }
    ResourceLine line;
    if (IsNumber(name)) line.nameId = static_cast<unsigned>(std::stoul(name));
    else line.name = Upper(name);
    line.type = Upper(type);
    line.typeId = StandardTypeId(line.type);
    if (line.typeId != 0) line.type.clear();
    if (!ResolvePath(options, file, &line)) {
      std::fprintf(stderr, "%s:%d: no such file: %s\n", options.script.c_str(), number, file.c_str());
      return false;
    }
    lines->push_back(line);
  }
  return true;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "mediatool rc: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

std::string AssemblerText(const std::vector<ResourceLine>& lines) {
  std::ostringstream out;
  out << "/* Generated by mediatool rc. */\n";
  out << "\t.section .rodata.fenmarrow_resources,\"a\"\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    out << "/* " << lines[i].size << " bytes, time " << lines[i].mtime << " */\n";
    out << "\t.balign 16\n";
    out << "\t.globl fenmarrow_resource_" << i << "\n\t.hidden fenmarrow_resource_" << i << "\n";
    out << "\t.globl fenmarrow_resource_" << i << "_end\n\t.hidden fenmarrow_resource_" << i << "_end\n";
    out << "fenmarrow_resource_" << i << ":\n";
    out << "\t.incbin " << Quoted(lines[i].path) << "\n";
    out << "fenmarrow_resource_" << i << "_end:\n";
    out << "\t.byte 0\n";  // texts may be read as C strings
  }
  out << "\t.section .note.GNU-stack,\"\",@progbits\n";
  return out.str();
}

std::string TableText(const std::vector<ResourceLine>& lines) {
  std::ostringstream out;
  out << "// Generated by mediatool rc.\n#include \"EmbeddedResources.h\"\n\n";
  for (size_t i = 0; i < lines.size(); ++i)
    out << "extern \"C\" const unsigned char fenmarrow_resource_" << i << "[], fenmarrow_resource_" << i
        << "_end[];\n";
  out << "\nnamespace {\n";
  if (lines.empty()) {
    out << "const platform::EmbeddedResource* const kEntries = nullptr;\n";
  } else {
    out << "const platform::EmbeddedResource kEntries[] = {\n";
    for (size_t i = 0; i < lines.size(); ++i) {
      const ResourceLine& line = lines[i];
      out << "    {" << (line.type.empty() ? std::string("nullptr") : Quoted(line.type)) << ", " << line.typeId
          << ", " << (line.name.empty() ? std::string("nullptr") : Quoted(line.name)) << ", " << line.nameId
          << ", fenmarrow_resource_" << i << ", fenmarrow_resource_" << i << "_end},\n";
    }
    out << "};\n";
  }
  out << "}  // namespace\n\n";
  out << "const platform::EmbeddedResourceTable g_embeddedResources = {kEntries, " << lines.size() << "};\n";
  return out.str();
}

std::string DepfileText(const Options& options, const std::vector<ResourceLine>& lines) {
  auto escape = [](const std::string& path) {
    std::string out;
    for (char c : path) {
      if (c == ' ' || c == '#' || c == '\\') out += '\\';
      if (c == '$') out += '$';
      out += c;
    }
    return out;
  };
  std::string text = escape(options.asmOut) + ":";
  for (const ResourceLine& line : lines) text += " \\\n  " + escape(line.path);
  return text + "\n";
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    std::string dir;
    if (arg == "-I") {
      if (!value(&dir)) return false;
      options->searchDirs.push_back(dir);
    } else if (arg == "--asm") {
      if (!value(&options->asmOut)) return false;
    } else if (arg == "--table") {
      if (!value(&options->tableOut)) return false;
    } else if (arg == "--depfile") {
      if (!value(&options->depfileOut)) return false;
    } else if (options->script.empty() && arg[0] != '-') {
      options->script = arg;
    } else {
      return false;
    }
  }
  return !options->script.empty() && !options->asmOut.empty() && !options->tableOut.empty();
}

}  // namespace

int ResourceCompilerCommand(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: mediatool rc SCRIPT [-I DIR]... --asm OUT.S --table OUT.cpp [--depfile OUT.d]\n");
    return 2;
  }
  std::vector<ResourceLine> lines;
  if (!ParseScript(options, &lines)) return 1;
  if (!WriteText(options.asmOut, AssemblerText(lines))) return 1;
  if (!WriteText(options.tableOut, TableText(lines))) return 1;
  if (!options.depfileOut.empty() && !WriteText(options.depfileOut, DepfileText(options, lines))) return 1;
  return 0;
}

}  // namespace mediatool
