#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zuno::tools {

// A function defined in a source file: its name as written at the definition (with its class,
// e.g. "TweenManager::Update") and the lines from the one holding the name to the closing brace.
struct FunctionSpan {
  std::string name;
  int firstLine = 0;
  int lastLine = 0;
  int Lines() const { return lastLine - firstLine + 1; }
};

// The functions defined in a C++ source text, at namespace or class scope (a lambda or a local
// class counts as part of the function around it). Comments, literals and preprocessor lines are
// skipped; a brace that opens a namespace, a class, an enumeration or an initialiser is not a
// function. Throws std::runtime_error naming the line where the braces stop balancing.
std::vector<FunctionSpan> FindFunctions(std::string_view source);

}  // namespace zuno::tools
