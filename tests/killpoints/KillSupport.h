#pragma once
// What the kill harnesses share: running the program with its output in files, and the saved
// board as cells.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zuno::killtest {

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs `bin` to its end, with `env` added and stdout and stderr in files; the wait status.
inline int Run(const char* bin, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::filesystem::path& out, const std::filesystem::path& err) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    for (const auto& kv : env) ::putenv(const_cast<char*>(kv.c_str()));
    std::vector<char*> argv{const_cast<char*>(bin)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(bin, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

using Cell = std::tuple<long, long>;  // column and row, row 0 where a new row comes to rest
inline Cell CellAt(double x, double y) {
  return {std::lround((x + 3 * 0.835) / 0.835), std::lround((3.825 - y) / 0.835)};
}

inline int TypeNumber(const std::string& name) {
  static const std::map<std::string, int> numbers{{"BRICK", 1}, {"BONUS", 2}, {"STAR", 3}, {"ABILITY", 4}};
  const auto it = numbers.find(name);
  return it == numbers.end() ? 0 : it->second;
}

// The saved squares by their cell: type and points.
inline std::map<Cell, std::pair<int, int>> SavedSquares(const std::string& board) {
  std::map<Cell, std::pair<int, int>> out;
  size_t start = 0;
  for (size_t end; (end = board.find('@', start)) != std::string::npos; start = end + 1) {
    const auto r = nlohmann::json::parse(board.substr(start, end - start), nullptr, false);
    if (!r.is_object()) continue;
    out[CellAt(r["position"]["x"].get<double>(), r["position"]["y"].get<double>())] = {r["type"].get<int>(),
                                                                                       r["hp"].get<int>()};
  }
  return out;
}

}  // namespace zuno::killtest
