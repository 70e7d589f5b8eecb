#include "tools/checks/FunctionSpans.h"

#include <cctype>
#include <stdexcept>

namespace zuno::tools {
namespace {

bool IsWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The source with comments, string and character literals and preprocessor lines turned into
// spaces; line breaks stay where they were, so positions keep their line numbers.
std::string Blanked(std::string_view s) {
  std::string out(s);
  auto blank = [&out](size_t from, size_t to) {
    for (size_t i = from; i < to && i < out.size(); ++i)
      if (out[i] != '\n') out[i] = ' ';
  };
  bool lineStart = true;  // nothing but spaces since the last line break
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (lineStart && c == '#') {  // a directive, with its continued lines
      size_t j = i;
      while (j < s.size() && !(s[j] == '\n' && s[j - 1] != '\\')) ++j;
      blank(i, j);
      i = j;
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\r') lineStart = false;
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      size_t j = s.find('\n', i);
      if (j == std::string_view::npos) j = s.size();
      blank(i, j);
      i = j;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t j = s.find("*/", i + 2);
      j = j == std::string_view::npos ? s.size() : j + 2;
      blank(i, j);
      i = j;
    } else if (c == '"' && i > 0 && s[i - 1] == 'R' &&
               (i < 2 || !IsWord(s[i - 2]) || s[i - 2] == '8' || s[i - 2] == 'u' || s[i - 2] == 'U' ||
                s[i - 2] == 'L')) {
      const size_t open = s.find('(', i);
      if (open == std::string_view::npos) throw std::runtime_error("a raw string without its opening parenthesis");
      std::string close(1, ')');
      close.append(s.substr(i + 1, open - i - 1));
      close.push_back('"');
      size_t j = s.find(close, open);
      j = j == std::string_view::npos ? s.size() : j + close.size();
      blank(i, j);
      i = j;
    } else if (c == '"' || c == '\'') {
      // A quote inside a number is a digit separator (1'000'000, 0xFF'FF).
      if (c == '\'' && i > 0 && IsWord(s[i - 1])) {
        size_t k = i;
        while (k > 0 && IsWord(s[k - 1])) --k;
        if (std::isdigit(static_cast<unsigned char>(s[k]))) {
          ++i;
          continue;
        }
      }
      size_t j = i + 1;
      while (j < s.size() && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
      blank(i, j + 1);
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// What a brace at namespace or class scope opens, from the declaration written before it.
enum class Opens { Scope, Function, Other };

// `text` without template parameter lists at its start, attributes and access labels (only ever
// taken off its front).
std::string Declaration(std::string_view text) {
  std::string d(text);
  for (bool changed = true; changed;) {
    changed = false;
    size_t b = d.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    d.erase(0, b);
    if (d.rfind("template", 0) == 0 && !IsWord(d.size() > 8 ? d[8] : ' ')) {
      size_t i = d.find('<');
      if (i == std::string::npos) break;
      int depth = 0;
      for (; i < d.size(); ++i) {
        if (d[i] == '<') ++depth;
        if (d[i] == '>' && --depth == 0) break;
      }
      d.erase(0, i + 1);
      changed = true;
    } else if (d.rfind("[[", 0) == 0) {
      const size_t e = d.find("]]");
      d.erase(0, e == std::string::npos ? d.size() : e + 2);
      changed = true;
    } else {
      for (const char* label : {"public", "protected", "private"}) {
        const size_t n = std::char_traits<char>::length(label);
        if (d.rfind(label, 0) != 0) continue;
        const size_t colon = d.find_first_not_of(" \t\r\n", n);
        if (colon != std::string::npos && d[colon] == ':' && (colon + 1 >= d.size() || d[colon + 1] != ':')) {
          d.erase(0, colon + 1);
          changed = true;
        }
      }
    }
  }
  return d;
}

std::string FirstWord(const std::string& d) {
  size_t e = 0;
  while (e < d.size() && IsWord(d[e])) ++e;
  return d.substr(0, e);
}

// The position of the parenthesis that opens the parameter list (outside any brackets, and not
// the one that names operator()), or npos.
size_t ParameterList(const std::string& d) {
  int depth = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    const char c = d[i];
    if (c == '(' && depth == 0) {
      size_t k = i;
      while (k > 0 && std::isspace(static_cast<unsigned char>(d[k - 1]))) --k;
      const bool namesCallOperator = k >= 8 && d.compare(k - 8, 8, "operator") == 0 && i + 1 < d.size() &&
                                     d.find_first_not_of(" \t\r\n", i + 1) != std::string::npos &&
                                     d[d.find_first_not_of(" \t\r\n", i + 1)] == ')';
      if (!namesCallOperator) return i;
      i = d.find(')', i);
      continue;
    }
    if (c == '(' || c == '[') ++depth;
    if ((c == ')' || c == ']') && depth > 0) --depth;
  }
  return std::string::npos;
}

// An "=" outside parentheses that assigns (an initialiser), not a comparison or operator=.
bool HasInitialiser(const std::string& d) {
  int depth = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    const char c = d[i];
    if (c == '(' || c == '[' || c == '<') ++depth;
    if ((c == ')' || c == ']' || c == '>') && depth > 0) --depth;
    if (c != '=' || depth != 0) continue;
    const char before = i > 0 ? d[i - 1] : ' ';
    const char after = i + 1 < d.size() ? d[i + 1] : ' ';
    if (after == '=' || before == '=' || before == '!' || before == '<' || before == '>') continue;
    size_t k = i;
    while (k > 0 && !IsWord(d[k - 1]) && !std::isspace(static_cast<unsigned char>(d[k - 1]))) --k;
    while (k > 0 && std::isspace(static_cast<unsigned char>(d[k - 1]))) --k;
    if (k >= 8 && d.compare(k - 8, 8, "operator") == 0) continue;
    return true;
  }
  return false;
}

Opens Classify(const std::string& d) {
  const std::string first = FirstWord(d);
  if (first == "namespace" || (first == "inline" && d.find("namespace") != std::string::npos) || first == "extern" ||
      first == "class" || first == "struct" || first == "union" || first == "typedef")
    return Opens::Scope;
  if (first == "enum" || HasInitialiser(d)) return Opens::Other;
  return ParameterList(d) == std::string::npos ? Opens::Other : Opens::Function;
}

// The name before the parameter list, with its qualifiers, and where it starts in `d`.
std::string NameBefore(const std::string& d, size_t paren, size_t& start) {
  size_t e = paren;
  while (e > 0 && std::isspace(static_cast<unsigned char>(d[e - 1]))) --e;
  size_t b = e;
  const size_t op = d.rfind("operator", e);
  if (op != std::string::npos && op + 8 <= e && (op == 0 || !IsWord(d[op - 1]))) {
    std::string symbol;
    for (size_t i = op + 8; i < e; ++i)
      if (!std::isspace(static_cast<unsigned char>(d[i]))) symbol += d[i];
    if (symbol == "()" || symbol.find_first_of("(),;") == std::string::npos) b = op;  // operator==, operator bool
  }
  for (;;) {
    while (b > 0 && (IsWord(d[b - 1]) || d[b - 1] == '~')) --b;
    if (b >= 2 && d[b - 1] == ':' && d[b - 2] == ':') {
      b -= 2;
      while (b > 0 && std::isspace(static_cast<unsigned char>(d[b - 1]))) --b;
      if (b > 0 && d[b - 1] == '>') {  // Outer<T>::Name
        int depth = 0;
        while (b > 0) {
          --b;
          if (d[b] == '>') ++depth;
          if (d[b] == '<' && --depth == 0) break;
        }
      }
      continue;
    }
    break;
  }
  start = b;
  std::string name;
  for (size_t i = b; i < e; ++i)
    if (!std::isspace(static_cast<unsigned char>(d[i]))) name += d[i];
  return name;
}

// True when the declaration ends in a constructor's member initialisers (") : a(x), b"), where
// a brace after a name initialises a member instead of opening the body.
bool InInitialiserList(const std::string& d) {
  int depth = 0;
  bool closed = false;
  for (size_t i = 0; i < d.size(); ++i) {
    const char c = d[i];
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') {
      --depth;
      if (depth == 0) closed = true;
    }
    if (c == ':' && depth == 0 && closed) {
      const bool scoped = (i + 1 < d.size() && d[i + 1] == ':') || (i > 0 && d[i - 1] == ':');
      if (!scoped) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<FunctionSpan> FindFunctions(std::string_view source) {
  const std::string s = Blanked(source);
  std::vector<int> lineOf(s.size() + 1, 1);
  for (size_t i = 0, line = 1; i < s.size(); ++i) {
    lineOf[i] = static_cast<int>(line);
    if (s[i] == '\n') ++line;
  }
  lineOf[s.size()] = s.empty() ? 1 : lineOf[s.size() - 1];

  std::vector<FunctionSpan> found;
  // Each open brace: what it opens, and for a function the entry it fills in when it closes.
  struct Open {
    Opens kind;
    long function;
  };
  std::vector<Open> open;
  size_t pending = 0;  // where the declaration before the next scope-level brace starts
  auto atScope = [&open] { return open.empty() || open.back().kind == Opens::Scope; };
  auto skipGroup = [&s, &lineOf](size_t i) {  // from an opening brace to after its match
    int depth = 0;
    for (; i < s.size(); ++i) {
      if (s[i] == '{') ++depth;
      if (s[i] == '}' && --depth == 0) return i + 1;
    }
    throw std::runtime_error("line " + std::to_string(lineOf[s.size()]) + ": a brace is never closed");
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '{') {
      if (!atScope()) {
        open.push_back({Opens::Other, -1});
        continue;
      }
      const std::string d = Declaration(std::string_view(s).substr(pending, i - pending));
      size_t k = i;
      while (k > pending && std::isspace(static_cast<unsigned char>(s[k - 1]))) --k;
      if (k > pending && (IsWord(s[k - 1]) || s[k - 1] == '>') && InInitialiserList(d)) {
        i = skipGroup(i) - 1;  // a member's brace initialiser; the declaration goes on
        continue;
      }
      const Opens kind = Classify(d);
      long function = -1;
      if (kind == Opens::Function) {
        size_t start = 0;
        const std::string name = NameBefore(d, ParameterList(d), start);
        // Declaration() only takes text off the front of the pending declaration.
        const size_t at = i - d.size() + start;
        found.push_back({name, lineOf[std::min(at, s.size())], 0});
        function = static_cast<long>(found.size()) - 1;
      }
      open.push_back({kind, function});
      pending = i + 1;
    } else if (c == '}') {
      if (open.empty()) throw std::runtime_error("line " + std::to_string(lineOf[i]) + ": a brace closes nothing");
      if (open.back().function >= 0) found[static_cast<size_t>(open.back().function)].lastLine = lineOf[i];
      open.pop_back();
      if (atScope()) pending = i + 1;
    } else if (c == ';' && atScope()) {
      pending = i + 1;
    }
  }
  if (!open.empty()) throw std::runtime_error("line " + std::to_string(lineOf[s.size()]) + ": a brace is never closed");
  return found;
}

}  // namespace zuno::tools
