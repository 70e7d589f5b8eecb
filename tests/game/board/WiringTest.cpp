/*
 * Checks that the game scene's declared links are all set, and that the check itself notices each
 * required link when it is cut. The last tests cover a single missing link, which ends the process
 * or is logged, depending on how the build is configured.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/core/Wiring.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

class WiringTest : public GameTest {};

TEST_F(WiringTest, TheGameSceneIsFullyWired) {
  EXPECT_EQ(Wiring::Missing(app::GameSceneLinks()), std::vector<std::string>{});
}

// Every link the scene's components declare, cut in a built scene, is named by the scene's check:
// a reference or a rule alone, a missing single instance by each component that declares it.
TEST_F(WiringTest, EveryDeclaredLinkThatIsCutIsNamed) {
  const std::vector<Links> lists = app::GameSceneLinkLists();
  // These point into lists, which therefore has to stay alive and unchanged for the whole test.
  std::vector<const Links::Link*> declared;
  for (const Links& list : lists)
    for (const Links::Link& link : list.all())
      if (link.kind != Links::Kind::Optional) declared.push_back(&link);
  std::set<const void*> singlesCut;
  for (const Links::Link* link : declared) {
    // Cutting a single instance affects all its declarers at once, so one cut per target covers
    // them. With three declarers, the first pass expects three names and the other two are
    // skipped.
    if (link->kind == Links::Kind::Single && !singlesCut.insert(link->target).second) continue;
    SCOPED_TRACE(std::string(link->name));
    std::vector<std::string> expected;
    for (const Links::Link* other : declared)
      if (other == link || (link->kind == Links::Kind::Single && other->target == link->target))
        expected.emplace_back(other->name);
    // The cut must be undone before the next pass, or that pass would find this link's name as
    // well.
    const std::function<void()> restore = link->cut();
    EXPECT_EQ(Wiring::Missing(app::GameSceneLinks()), expected);
    restore();
  }
  EXPECT_EQ(Wiring::Missing(app::GameSceneLinks()), std::vector<std::string>{});
}

#ifdef ZUNO_WIRING_ABORTS
TEST(WiringDeathTest, AMissingLinkStopsATestBuildAndSaysWhich) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(Wiring::Need<int>(nullptr, "Probe.link"), "\\[Wiring\\] Probe.link missing");
}
#else
TEST(WiringLog, AMissingLinkIsLoggedOnceAndSkipped) {
  LogCapture log;
  Wiring::Need<int>(nullptr, "Probe.link");
  Wiring::Need<int>(nullptr, "Probe.link");
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("[Wiring] Probe.link missing"));
}
#endif

}  // namespace
}  // namespace zuno::test
