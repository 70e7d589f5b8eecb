#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/checks/FunctionSpans.h"

namespace zuno::tools {
namespace {

// Line numbers in the comments on the right; every construct that could pass for a function body
// or hide a brace is here once.
constexpr const char* kSource = R"src(#include <vector>
#define BLOCK { {
namespace zuno {                                   // 3
namespace {
const int kTable[] = {                             // 5: a table, not a function
    1, 2, 3,
};
enum class Kind { A, B };
const Rule kRule = Rule("x", {1, 2});              // an initialiser that calls
}  // namespace
int Free(int a, int b = 1) {                       // 11
  const char* s = "} a brace in a string {";
  const char c = '}';
  /* { in a comment */
  // } in a comment
  auto lambda = [](int x) {                        // a lambda belongs to its function
    struct Local { int y; };
    return x + 1'000'000;
  };
  return lambda(a + b) + s[0] + c;
}                                                  // 21
                                                   // 22
class Widget : public Base {
 public:
  Widget(int w) : width_{w}, height_(2) {          // 25
    Grow();
  }                                                // 27
  bool operator==(const Widget& o) const { return width_ == o.width_; }  // 28
  int operator()(int x) const {                    // 29
    return x * width_;
  }                                                // 31
 private:
  int width_ = 0;
  int height_ = 0;
};
                                                   // 36
template <typename T>
std::vector<T> Widget::Many(
    int count) const {                             // 39
  const char* raw = R"x(}} "not the end" {)x";
  return std::vector<T>(count);
}                                                  // 42
}  // namespace zuno
)src";

TEST(FunctionSpansTest, FindsEachFunctionFromItsNameToItsClosingBrace) {
  struct Expected {
    const char* name;
    int first, last;
  };
  const std::vector<Expected> expected = {
      {"Free", 11, 21}, {"Widget", 25, 27}, {"operator==", 28, 28}, {"operator()", 29, 31}, {"Widget::Many", 38, 42},
  };
  const std::vector<FunctionSpan> found = FindFunctions(kSource);
  // Equal counts also show that the table, the enum, the initialiser, the lambda and the local
  // struct gave no spans of their own, and they keep found[i] in range.
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(found[i].name, expected[i].name);
    EXPECT_EQ(found[i].firstLine, expected[i].first);
    EXPECT_EQ(found[i].lastLine, expected[i].last);
  }
  // Both end lines count: 21 - 11 + 1 = 11.
  EXPECT_EQ(found[0].Lines(), 11);
}

TEST(FunctionSpansTest, BracesThatDoNotBalanceAreAnErrorNotASilentPass) {
  // The first text opens two braces and closes one; the second closes one more than it opens.
  for (const char* source : {"void f() {\n  if (x) {\n}\n", "void f() {}\n}\n"}) {
    SCOPED_TRACE(source);
    EXPECT_THROW(FindFunctions(source), std::runtime_error);
  }
}

}  // namespace
}  // namespace zuno::tools
