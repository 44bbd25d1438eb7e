// The rules of ARCHITECTURE.md that a check can hold, read from the block
// of rules in it (```rules): what each folder of src/ may include, which
// files run raw Qt timers, and which folders talk to the X server, D-Bus
// and the sound server. The map and the code can then not drift apart: a
// file that breaks a rule, or a rule that names what is not so, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path root = PIMBLE_SOURCE_DIR;

std::string contents(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string topOf(const std::string& path) {
  return path.substr(0, path.find('/'));
}

// At `folder` or below it.
bool within(const std::string& path, const std::string& folder) {
  return path == folder || path.starts_with(folder + "/");
}

struct Rules {
  std::map<std::string, std::vector<std::string>> includes;  // folder: what it may include
  std::map<std::string, std::vector<std::string>> allowed;   // "timers", "x11" …: who may
};

// The block of rules in ARCHITECTURE.md; empty where there is none.
Rules readRules() {
  std::istringstream map(contents(root / "ARCHITECTURE.md"));
  Rules rules;
  bool inside = false;
  for (std::string line; std::getline(map, line);) {
    if (!inside) {
      inside = line == "```rules";
      continue;
    }
    if (line.starts_with("```")) break;
    std::vector<std::string> w = words(line.substr(0, line.find('#')));
    if (w.size() < 2) continue;
    const std::string kind = w[0], subject = w[1];
    if (kind == "include")
      rules.includes[subject] = std::vector<std::string>(w.begin() + 2, w.end());
    else
      rules.allowed[kind] = std::vector<std::string>(w.begin() + 1, w.end());
  }
  return rules;
}

// A source file of src/, by its path there without the extension
// ("companion/input/cursor_follower"), with its lines less their comments,
// and the same with their strings emptied: what the code says.
struct Source {
  std::string path;
  std::string folder;
  std::vector<std::string> lines;
  std::vector<std::string> code;
};

// A line less its // comment, where that is not inside a string; with
// `emptyStrings` less what its strings hold too.
std::string code(const std::string& line, bool emptyStrings) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
    if (!quoted && line.compare(i, 2, "//") == 0) break;
    if (!quoted || !emptyStrings || line[i] == '"') out += line[i];
  }
  return out;
}

std::vector<Source> sources() {
  std::vector<Source> out;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
    Source s;
    const fs::path relative = fs::relative(p, root / "src");
    s.path = (relative.parent_path() / relative.stem()).generic_string();
    s.folder = relative.parent_path().generic_string();
    if (s.folder.empty()) continue;  // src/ itself holds only the build's list
    std::istringstream text(contents(p));
    for (std::string line; std::getline(text, line);) {
      s.lines.push_back(code(line, false));
      s.code.push_back(code(line, true));
    }
    out.push_back(std::move(s));
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.path < b.path; });
  return out;
}

// An entry of a list of who may ("system", "companion/window",
// "system/pulse_qt_mainloop") names a folder and all below it, or a file
// by its folder at the top and its name, wherever below that it lies: the
// rule holds while files move between the subfolders of a folder.
bool names(const std::string& entry, const Source& s) {
  if (within(s.path, entry)) return true;
  const std::string name = entry.substr(entry.rfind('/') + 1);
  return entry.find('/') != std::string::npos && topOf(entry) == topOf(s.path) &&
         s.path.substr(s.path.rfind('/') + 1) == name;
}

// The files that do what `pattern` finds, each with its first such line,
// against those `kind` allows; and the entries of the list that no file
// bears out any more.
void expectOnlyListed(const Rules& rules, const std::string& kind, const std::regex& pattern,
                      const std::string& what) {
  SCOPED_TRACE(kind);
  ASSERT_TRUE(rules.allowed.count(kind)) << "ARCHITECTURE.md lists no `" << kind << "` rule";
  const std::vector<std::string>& list = rules.allowed.at(kind);
  std::set<std::string> used;
  for (const Source& s : sources()) {
    for (size_t i = 0; i < s.code.size(); ++i) {
      if (!std::regex_search(s.code[i], pattern)) continue;
      const auto entry =
          std::find_if(list.begin(), list.end(), [&](auto& e) { return names(e, s); });
      if (entry == list.end())
        ADD_FAILURE() << "src/" << s.path << " (line " << i + 1 << ") " << what << ", and the `"
                      << kind << "` rule of ARCHITECTURE.md does not list it: " << s.lines[i];
      else
        used.insert(*entry);
      break;
    }
  }
  for (const std::string& entry : list)
    EXPECT_TRUE(used.count(entry))
        << "the `" << kind << "` rule lists " << entry << ", where nothing " << what;
}

TEST(LayoutRules, IncludesRunOneWayAsTheMapSays) {
  const Rules rules = readRules();
  ASSERT_FALSE(rules.includes.empty()) << "ARCHITECTURE.md holds no ```rules block";
  // Every folder of src/ has its rule; every rule names a folder.
  for (const auto& entry : fs::directory_iterator(root / "src")) {
    if (!entry.is_directory()) continue;
    EXPECT_TRUE(rules.includes.count(entry.path().filename().string()))
        << "no `include` rule for src/" << entry.path().filename().string();
  }
  for (const auto& [folder, may] : rules.includes) {
    EXPECT_TRUE(fs::is_directory(root / "src" / folder)) << "a rule for no folder: " << folder;
    for (const std::string& other : may)
      EXPECT_TRUE(fs::is_directory(root / "src" / other))
          << folder << " may include " << other << ", which is no folder";
  }

  // Which folder includes which, at every depth.
  std::map<std::string, std::set<std::string>> uses;
  const std::regex include(R"(^\s*#\s*include\s+"([^"]+)/[^/"]+")");
  for (const Source& s : sources()) {
    for (const std::string& line : s.lines) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string to = m[1];
      if (!fs::is_directory(root / "src" / to) || to == s.folder) continue;
      uses[s.folder].insert(to);
      const std::string from = s.folder, top = topOf(from);
      if (topOf(to) != top) {
        const auto& may =
            rules.includes.count(top) ? rules.includes.at(top) : std::vector<std::string>{};
        EXPECT_TRUE(std::count(may.begin(), may.end(), topOf(to)))
            << "src/" << s.path << " includes " << to << ": " << top << " may not include "
            << topOf(to);
        continue;
      }
      // The top of a folder hosts its subfolders.
      if (from == top) continue;
      // A subfolder: by the rule for it, or for the nearest folder above
      // it that has one; one without any is held by the circle check alone.
      std::string ruled = from;
      while (!rules.includes.count(ruled) && ruled.find('/') != std::string::npos)
        ruled = ruled.substr(0, ruled.rfind('/'));
      if (ruled == top) continue;
      const auto& may = rules.includes.at(ruled);
      EXPECT_TRUE(std::any_of(may.begin(), may.end(), [&](auto& m) { return within(to, m); }))
          << "src/" << s.path << " includes " << to << ", which the rule for " << ruled
          << " does not list";
    }
  }

  // No circle at any depth: no folder reaches itself.
  for (const auto& [start, _] : uses) {
    std::set<std::string> seen;
    std::vector<std::string> open(uses[start].begin(), uses[start].end());
    while (!open.empty()) {
      const std::string at = open.back();
      open.pop_back();
      if (!seen.insert(at).second) continue;
      EXPECT_NE(at, start) << start << " includes itself through the folders it includes";
      if (uses.count(at)) open.insert(open.end(), uses[at].begin(), uses[at].end());
    }
  }
}

TEST(LayoutRules, RawTimersOnlyWhereTheMapNamesThem) {
  expectOnlyListed(readRules(), "timers", std::regex(R"(\bQTimer\b|\bstartTimer\s*\()"),
                   "runs a raw Qt timer");
}

TEST(LayoutRules, OnlyTheNamedFoldersTalkToTheDesktop) {
  const Rules rules = readRules();
  expectOnlyListed(rules, "x11",
                   std::regex(R"(#\s*include\s*<(xcb|X11)/|\bxcb_\w|\bQX11Application\b)"),
                   "talks to the X server");
  expectOnlyListed(rules, "dbus", std::regex(R"(#\s*include\s*<Q(t)?DBus|\bQDBus\w)"),
                   "talks over D-Bus");
  expectOnlyListed(rules, "sound", std::regex(R"(#\s*include\s*<(pulse/|canberra\.h))"),
                   "talks to the sound server");
}

}  // namespace
