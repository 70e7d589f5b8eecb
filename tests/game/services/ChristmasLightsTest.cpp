/*
 * Checks that the Christmas lights take their season from the server clock's reply, blink while it
 * lasts and turn to the local date when the server cannot be reached. Each case sets the fake's
 * reply before it builds new lights, because the component asks in Start and gets its answer at
 * the end of the frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "game/mascot/ChristmasLights.h"
#include "tests/support/ServicesFixture.h"

namespace zuno::test {
namespace {

class LightsTest : public ServicesScene {
 protected:
  ChristmasLights& Lights() {
    Scene& s = *runtime_->engine().scenes().active();
    GameObject& root = s.CreateObject("Lights");
    GameObject& off = s.CreateObject("Off");
    off.transform().SetParent(&root.transform());
    GameObject& on = s.CreateObject("On");
    on.transform().SetParent(&root.transform());
    auto& lights = root.AddComponent<ChristmasLights>();
    // Both layers are set before any frame runs, so Start finds them in place.
    lights.christmasLightsOff = &off;
    lights.christmasLightsOn = &on.AddComponent<SpriteRenderer>();
    return lights;
  }
  FakeServerClock& Clock() { return static_cast<FakeServerClock&>(services().serverClock()); }
};

TEST_F(LightsTest, TheServersDateDecidesAndTheLitLayerBlinksEveryQuarterSecond) {
  struct Case {
    const char* body;
    bool season;
  };
  // The season runs over the new year, from 1 December through 6 January, and the dates come with
  // slashes or dashes.
  const std::vector<Case> cases = {
      {"12/01/2024 00:00:00", true},  {"12/31/2024 23:59:59", true},  {"01/06/2025 12:00:00", true},
      {"01-07-2025 00:00:00", false}, {"11/30/2024 23:59:59", false}, {"06/15/2025 12:00:00", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Clock().SetReply({c.body, ""});
    ChristmasLights& lights = Lights();
    Frames(2);  // Start, then the answer at the end of the frame
    // The off layer follows the season too, so outside it both layers are hidden.
    EXPECT_EQ(lights.christmasLightsOff->activeSelf(), c.season);
    EXPECT_EQ(lights.blinking(), c.season);
    if (!c.season) {
      EXPECT_FALSE(lights.christmasLightsOn->enabled());
      continue;
    }
    // On for 0.25 s, off for 0.25 s, starting on.
    std::vector<bool> seen;
    // Readings lie one switch apart, 15 frames at 60 a second, so eight of them must alternate
    // seven times.
    for (int i = 0; i < 8; ++i) {
      seen.push_back(lights.christmasLightsOn->enabled());
      Frames(15);  // 0.25 s
    }
    EXPECT_TRUE(seen[0]) << "the lit layer starts on";
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << "at switch " << i;
  }
}

TEST_F(LightsTest, AnUnreachableServerLeavesItToTheLocalDateAndGarbageLeavesTheSceneAsItIs) {
  Clock().SetReply({"", "offline"});
  ChristmasLights& local = Lights();
  Frames(2);
  // The expected value comes from the same rule and today's local date, so the test holds in any
  // month.
  EXPECT_EQ(local.blinking(), ChristmasLights::IsFestiveSeason(LocalCalendarTime()));

  Clock().SetReply({"soon", ""});
  ChristmasLights& untouched = Lights();
  Frames(2);
  // An unreadable reply does not fall back to the local date, so nothing blinks even when the test
  // runs in December.
  EXPECT_FALSE(untouched.blinking());
  EXPECT_TRUE(untouched.christmasLightsOff->activeSelf()) << "no answer: the scene's own state stays";
  EXPECT_TRUE(untouched.christmasLightsOn->enabled());
}

}  // namespace
}  // namespace zuno::test
