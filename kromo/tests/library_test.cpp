// The shipped shared library: exactly the contract's symbols, and nothing
// needed beyond the C and maths libraries.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns what the command prints on standard output. The exit status from pclose() is dropped and
// a failed popen() gives an empty string, so a tool that cannot run shows up here as missing text,
// which the callers' checks on the parsed sets then report.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Columns count from zero and are split on white space. Lines too short to have the column are
// skipped, and the set folds repeated names into one.
std::set<std::string> words_in_column(const std::string& text, int column) {
  std::set<std::string> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string f;
    std::vector<std::string> all;
    while (fields >> f) all.push_back(f);
    if (static_cast<int>(all.size()) > column) out.insert(all[static_cast<size_t>(column)]);
  }
  return out;
}

std::set<std::string> checked_in_list() {
  std::ifstream in(KROMO_SYMBOL_LIST);
  std::set<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    // The whole line is the symbol name, so a trailing blank in the list would become part of it
    // and never match.
    if (!line.empty() && line[0] != '#') out.insert(line);
  }
  return out;
}

TEST(SharedLibrary, ExportsExactlyTheCheckedInSymbols) {
  const std::set<std::string> expected = checked_in_list();
  // A list that cannot be opened reads as an empty set; without this floor, an empty list and an
  // empty nm output would agree with one another and pass.
  ASSERT_GT(expected.size(), 100u);
  const std::set<std::string> actual =
      words_in_column(run(KROMO_NM " -D --defined-only '" KROMO_LIBRARY "'"), 2);
  // Two one-way passes rather than one comparison of the sets, so that a failure names the symbol
  // and the direction in which it differs.
  for (const std::string& s : expected) EXPECT_TRUE(actual.count(s)) << "missing: " << s;
  for (const std::string& s : actual) EXPECT_TRUE(expected.count(s)) << "unexpected: " << s;
}

#ifndef KROMO_SANITIZED
TEST(SharedLibrary, NeedsOnlyTheCAndMathsLibraries) {
  const std::string dyn = run(KROMO_READELF " -d '" KROMO_LIBRARY "'");
  std::set<std::string> needed;
  std::istringstream lines(dyn);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    const size_t a = line.find('[');
    const size_t b = line.find(']');
    // readelf prints the library name in square brackets, as in [libc.so.6]; the offsets a + 1 and
    // b - a - 1 cut out the text between them.
    if (a != std::string::npos && b != std::string::npos) needed.insert(line.substr(a + 1, b - a - 1));
  }
  EXPECT_TRUE(needed.count("libc.so.6"));
  for (const std::string& n : needed) EXPECT_TRUE(n == "libc.so.6" || n == "libm.so.6") << n;
}

// Only string and maths routines come from outside: no allocator, no C++ runtime.
TEST(SharedLibrary, ImportsOnlyStringAndMathsRoutines) {
  std::set<std::string> allowed = {"memcpy", "memmove", "memset", "strnlen", "sqrt", "sqrtf", "pow",
                                   "sincosf", "__cxa_finalize", "_ITM_deregisterTMCloneTable",
                                   "_ITM_registerTMCloneTable", "__gmon_start__"};
#ifdef __arm__
  // The ARM integer division helper of the compiler's runtime raises SIGFPE
  // on a division by zero.
  allowed.insert("raise");
#endif
  // An undefined symbol has no address in the nm output, so its name stands in column 1, not in
  // column 2 as for the defined ones.
  const std::set<std::string> undefined = words_in_column(run(KROMO_NM " -D --undefined-only '" KROMO_LIBRARY "'"), 1);
  ASSERT_FALSE(undefined.empty());
  // nm can add a version after an '@'. Without one, find() gives npos and substr() keeps the whole
  // name, so both forms match the plain entries above.
  for (const std::string& u : undefined) EXPECT_TRUE(allowed.count(u.substr(0, u.find('@')))) << u;
}
#endif

}  // namespace
