/*
 * Tests declared links and reports each missing name once in the life of the process.
 * Links::Resolve fills members before it tests them, while Missing and Check work on ready pairs
 * of name and presence, such as those AppendRequired makes.
 */
#include "game/core/Wiring.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "engine/Log.h"

namespace zuno {

void Wiring::ReportMissing(std::string_view name) {
  static std::mutex lock;
  static std::set<std::string, std::less<>> reported;
  {
    // The lock covers only the set of names; logging happens after it is released.
    std::lock_guard<std::mutex> guard(lock);
    if (!reported.emplace(name).second) return;
  }
  const std::string line = "[Wiring] " + std::string(name) + " missing";
  Log::Error(line);
#ifdef ZUNO_WIRING_ABORTS
  std::fprintf(stderr, "%s\n", line.c_str());
  std::abort();
#endif
}

std::vector<std::string> Wiring::Missing(const std::vector<RequiredLink>& links) {
  std::vector<std::string> missing;
  for (const RequiredLink& l : links)
    if (!l.present) missing.emplace_back(l.name);
  return missing;
}

bool Wiring::Check(const std::vector<RequiredLink>& links) {
  bool complete = true;
  for (const RequiredLink& l : links) {
    if (l.present) continue;
    ReportMissing(l.name);
    complete = false;
  }
  return complete;
}

bool Links::Resolve() const {
  bool complete = true;
  for (const Link& l : links_) {
    // Find comes first, so the member is filled even when the result is null. The loop goes on
    // after a gap, so one start reports them all.
    if (l.find) l.find();
    if (l.present()) continue;
    Wiring::ReportMissing(l.name);
    complete = false;
  }
  return complete;
}

void Links::AppendRequired(std::vector<RequiredLink>& out) const {
  // Optional links stay out: their absence is no fault.
  for (const Link& l : links_)
    if (l.kind != Kind::Optional) out.push_back({l.name, l.present()});
}

}  // namespace zuno
