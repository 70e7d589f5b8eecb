#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/ParticleBurst.h"
#include "engine/render/TextRenderer.h"
#include "game/core/Wiring.h"
#include "game/mascot/GachaponHandler.h"
#include "game/mascot/SkinStoreHandler.h"
#include "game/mascot/ZunoHandler.h"
#include "tests/support/GameFixture.h"

namespace zuno::test {
namespace {

class WiringTest : public GameTest {};

TEST_F(WiringTest, TheGameSceneIsFullyWired) {
  EXPECT_EQ(Wiring::Missing(app::GameSceneLinks()), std::vector<std::string>{});
}

// Each required link, cut in a built scene, is named by the scene's check, and only it.
TEST_F(WiringTest, EveryRequiredLinkThatIsCutIsNamed) {
  struct Cut {
    std::string name;
    std::function<void()> cut;
  };
  GameHandler& h = Handler();
  LevelBuilder& b = Builder();
  BallPool& p = Pool();
  GameOverAlert& alert = *h.gameOverAlert;
  ZunoHandler& z = *ZunoHandler::Instance;
  SkinStoreHandler& store = *SkinStoreHandler::Instance;
  GachaponHandler& g = *GachaponHandler::Instance;
  TutorialHandler& t = *TutorialHandler::Instance;
  const Cut cuts[] = {
      {"GameHandler.ballPool", [&] { h.ballPool = nullptr; }},
      {"GameHandler.splitballHandler", [&] { h.splitballHandler = nullptr; }},
      {"GameHandler.gameOverAlert", [&] { h.gameOverAlert = nullptr; }},
      {"GameOverAlert.spriteRenderer", [&] { alert.spriteRenderer = nullptr; }},
      {"LevelBuilder.checkpointMsgLabel", [&] { b.checkpointMsgLabel = nullptr; }},
      {"LevelBuilder.checkpointMsgTransform", [&] { b.checkpointMsgTransform = nullptr; }},
      {"LevelBuilder.confetti", [&] { b.confetti = nullptr; }},
      {"BallPool.mainBall", [&] { p.mainBall = nullptr; }},
      {"ZunoHandler.spineHandler", [&] { z.spineHandler = nullptr; }},
      {"ZunoHandler.skinArray", [&] { z.skinArray.pop_back(); }},
      {"SkinStoreHandler.lbl_unlockedSkins", [&] { store.lbl_unlockedSkins = nullptr; }},
      {"SkinStoreHandler.skinProducts", [&] { store.skinProducts[7] = nullptr; }},
      {"GachaponHandler.skinStoreHandler", [&] { g.skinStoreHandler = nullptr; }},
      {"GachaponHandler.btn_gachapon", [&] { g.btn_gachapon = nullptr; }},
      {"GachaponHandler.bubbleTransform", [&] { g.bubbleTransform = nullptr; }},
      {"GachaponHandler.shadowTransform", [&] { g.shadowTransform = nullptr; }},
      {"TutorialHandler.tmManager", [&] { t.tmManager = nullptr; }},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name);
    const auto saved =
        std::make_tuple(h.ballPool, h.splitballHandler, h.gameOverAlert, alert.spriteRenderer, b.checkpointMsgLabel,
                        b.checkpointMsgTransform, b.confetti, p.mainBall, t.tmManager);
    const auto savedSkins = std::make_tuple(z.spineHandler, z.skinArray, store.lbl_unlockedSkins, store.skinProducts,
                                            g.skinStoreHandler, g.btn_gachapon, g.bubbleTransform, g.shadowTransform);
    c.cut();
    EXPECT_EQ(Wiring::Missing(app::GameSceneLinks()), std::vector<std::string>{c.name});
    std::tie(h.ballPool, h.splitballHandler, h.gameOverAlert, alert.spriteRenderer, b.checkpointMsgLabel,
             b.checkpointMsgTransform, b.confetti, p.mainBall, t.tmManager) = saved;
    std::tie(z.spineHandler, z.skinArray, store.lbl_unlockedSkins, store.skinProducts, g.skinStoreHandler,
             g.btn_gachapon, g.bubbleTransform, g.shadowTransform) = savedSkins;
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
