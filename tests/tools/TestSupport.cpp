/*
 * Gives the tests scratch folders, a way to run programs and keep their output, whole-file and
 * whole-tree access, and test data that is the same on every run. RunProgram sends a child's
 * output into files of its own TempDir and reads them back before that folder is removed. Reading
 * goes through Slurp, for which a missing file is an empty one, so a test that must tell the two
 * apart has to check existence itself. The data comes from seeded generators; MixedSymbols strings
 * TextLike and RandomBytes together with patterns of its own.
 */
#include "TestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

// POSIX leaves declaring environ to the program. Passing it on gives the child the test's own PATH
// and time zone.
extern char** environ;

namespace packtest {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/packtest.XXXXXX";
  // mkdtemp replaces the X's in place, so it needs the string's own buffer, and afterwards the
  // pattern is the folder's real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload does not throw on file errors, which in a destructor would end the
  // test program.
  std::filesystem::remove_all(path_, ignored);
}

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

RunResult RunProgram(const std::vector<std::string>& argv) {
  TempDir scratch;
  const std::string outPath = scratch / "out", errPath = scratch / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  RunResult result;
  pid_t pid = 0;
  // If the program cannot be started, exitCode keeps the value RunResult starts with and both
  // outputs come back empty.
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    result.maxResidentKb = usage.ru_maxrss;
    // A child ended by a signal gets 128 plus the signal's number, as in a shell: signal 11 gives
    // 139.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = Slurp(outPath);
  result.err = Slurp(errPath);
  return result;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  size_t start = 0;
  // For /bin:/usr/bin, 13 characters long, start goes 0, 5, 14: taking the end of the string as a
  // last colon puts start past it, which ends the loop.
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    if (access((dirs.substr(start, colon - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = colon + 1;
  }
  return false;
}

std::string Mediatool() { return std::string(FENMARROW_BINARY_DIR) + "/bin/mediatool"; }
std::string UnrarScript() { return std::string(FENMARROW_SOURCE_DIR) + "/tools/verify/unrar.js"; }

bool NodeReaderAvailable() {
  return OnPath("node") &&
         access((std::string(FENMARROW_SOURCE_DIR) + "/tools/verify/node_modules/node-unrar-js").c_str(), F_OK) == 0;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text) {
  WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  const std::string bytes = Slurp(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void MakeDirs(const std::string& path) { std::filesystem::create_directories(path); }

Tree ReadTree(const std::string& root) {
  Tree tree;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = std::filesystem::relative(item.path(), root).string();
    // The slash at the end keeps an empty folder in the tree and apart from an empty file, whose
    // content is the same.
    if (item.is_directory()) tree[relative + "/"] = {};
    else tree[relative] = ReadFile(item.path().string());
  }
  return tree;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

std::vector<uint8_t> TextLike(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"the", "valley", "water", "camera", "track", "light", "sun",
                                       "grass", "boat", "bell", "moves", "over", "slowly", "and",
                                       "a", "long", "stretch", "of", "sky", "reflects", "in", "it"};
  std::mt19937 random(seed);
  std::vector<uint8_t> text;
  while (text.size() < size) {
    const std::string word = kWords[random() % (sizeof kWords / sizeof kWords[0])];
    text.insert(text.end(), word.begin(), word.end());
    text.push_back(random() % 9 == 0 ? '\n' : ' ');
    if (random() % 50 == 0) {  // a number now and then, so not every byte is a word
      const std::string number = std::to_string(random() % 100000);
      text.insert(text.end(), number.begin(), number.end());
    }
  }
  // The loop stops only after a whole word or number, so the surplus is cut off here to meet the
  // exact size.
  text.resize(size);
  return text;
}

std::vector<uint8_t> MixedSymbols() {
  std::vector<uint8_t> data = TextLike(150000, 7);
  const std::vector<uint8_t> noise = RandomBytes(40000, 8);
  data.insert(data.end(), noise.begin(), noise.end());
  // Records of fixed fields with varying values between them: matches at the few recent
  // distances of the record's layout.
  std::mt19937 random(9);
  for (int record = 0; record < 6000; ++record) {
    const uint8_t fields[4][6] = {{'N', 'A', 'M', 'E', '=', '"'}, {'"', ';', 'S', 'I', 'Z', '='},
                                  {';', 'T', 'Y', 'P', 'E', '='}, {';', 'E', 'N', 'D', '\n', '#'}};
    for (const auto& field : fields) {
      data.insert(data.end(), field, field + 6);
      // n starts at 0 to 2 and counts down through 0, giving one to three letters, so the distance
      // back to the same field varies from record to record.
      for (int n = int(random() % 3); n >= 0; --n) data.push_back(uint8_t('a' + random() % 26));
    }
  }
  // Short repeats close by, and runs.
  for (int i = 0; i < 20000; ++i) {
    data.push_back(uint8_t(random()));
    data.push_back(uint8_t(random() % 4));
    data.push_back(uint8_t(random() % 4));
  }
  data.insert(data.end(), 70000, 'z');
  const std::vector<uint8_t> more = TextLike(60000, 10);
  data.insert(data.end(), more.begin(), more.end());
  return data;
}

}  // namespace packtest
