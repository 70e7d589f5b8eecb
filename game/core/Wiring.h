#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zuno {

// One link a manager cannot work without, as the manager states it.
struct RequiredLink {
  std::string_view name;  // "GameHandler.gameOverAlert"
  bool present;
};

// The one door to the collaborators the scene must have. A missing one is a wiring fault, not
// a case to handle: it is logged once per name as "[Wiring] X missing" and, in test builds
// (ZUNO_WIRING_ABORTS), the program stops there, so no test passes over it. Release builds
// log it and go on without the call.
class Wiring {
 public:
  static void ReportMissing(std::string_view name);

  template <typename T>
  static T* Need(T* link, std::string_view name) {
    if (!link) ReportMissing(name);
    return link;
  }

  // The names of the links that are not present.
  static std::vector<std::string> Missing(const std::vector<RequiredLink>& links);
  // Reports every missing link; true when all are present.
  static bool Check(const std::vector<RequiredLink>& links);
};

// The collaborators of one component, declared once in its DeclareLinks: the references the
// scene sets, the single instances it finds when it starts, and those the design lets be absent.
// The component resolves them in Start and uses plain members from then on; the scene's wiring
// check and the cut table of its test are made from the same lists.
class Links {
 public:
  enum class Kind {
    Reference,  // set by the scene that builds the component
    Single,     // the scene's one T, found when the component starts
    Optional,   // a single instance that may not exist: found if it does, never reported
    Rule,       // a condition on the component's own data (a list that must be full)
  };
  struct Link {
    std::string_view name;  // "BallPool.mainBall"
    Kind kind;
    const void* target;                          // Single: the class-wide instance slot it reads
    std::function<bool()> present;               // what the check asks
    std::function<void()> find;                  // Single, Optional: fills the member
    std::function<std::function<void()>()> cut;  // takes the link away, returns what puts it back
  };

  // A pointer, or a shared one (a sound clip), that the scene sets.
  template <typename P>
  void Reference(std::string_view name, P& member) {
    P* at = &member;
    links_.push_back({name, Kind::Reference, nullptr, [at] { return *at != nullptr; }, nullptr, [at] {
                        P kept = *at;
                        *at = nullptr;
                        return std::function<void()>([at, kept] { *at = kept; });
                      }});
  }
  // Every entry of a fixed list of references.
  template <typename T, size_t N>
  void References(std::string_view name, std::array<T*, N>& members) {
    std::array<T*, N>* at = &members;
    Rule(
        name,
        [at] {
          for (T* m : *at)
            if (!m) return false;
          return true;
        },
        [at] {
          T* kept = at->back();
          at->back() = nullptr;
          return std::function<void()>([at, kept] { at->back() = kept; });
        });
  }
  template <typename T>
  void Single(std::string_view name, T*& member) {
    T** at = &member;
    links_.push_back({name, Kind::Single, &T::Instance, [] { return T::Instance != nullptr; },
                      [at] { *at = T::Instance; }, [] {
                        T* kept = T::Instance;
                        T::Instance = nullptr;
                        return std::function<void()>([kept] { T::Instance = kept; });
                      }});
  }
  // A single instance that must exist, with no member to fill (what a scene must hold).
  template <typename T>
  void Holds(std::string_view name) {
    links_.push_back({name, Kind::Single, &T::Instance, [] { return T::Instance != nullptr; }, nullptr, [] {
                        T* kept = T::Instance;
                        T::Instance = nullptr;
                        return std::function<void()>([kept] { T::Instance = kept; });
                      }});
  }
  template <typename T>
  void Optional(std::string_view name, T*& member) {
    T** at = &member;
    links_.push_back({name, Kind::Optional, &T::Instance, [] { return true; }, [at] { *at = T::Instance; }, nullptr});
  }
  void Rule(std::string_view name, std::function<bool()> holds, std::function<std::function<void()>()> cut) {
    links_.push_back({name, Kind::Rule, nullptr, std::move(holds), nullptr, std::move(cut)});
  }

  const std::vector<Link>& all() const { return links_; }
  // Fills the found members and reports every link that is missing; true when all are there.
  bool Resolve() const;
  // What the scene's check asks of each link the component cannot do without.
  void AppendRequired(std::vector<RequiredLink>& out) const;

 private:
  std::vector<Link> links_;
};

// A component with declared collaborators. It calls ResolveLinks() in Start (or where it first
// needs them), and the scene's check finds it among the scene's objects.
class Linked {
 public:
  virtual ~Linked() = default;
  virtual void DeclareLinks(Links& links) = 0;
  Links DeclaredLinks() {
    Links links;
    DeclareLinks(links);
    return links;
  }
  bool ResolveLinks() { return DeclaredLinks().Resolve(); }
};

}  // namespace zuno
