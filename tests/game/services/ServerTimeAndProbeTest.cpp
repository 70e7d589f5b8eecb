/*
 * Checks how server time and the connectivity probe turn HTTP answers, errors and silence into
 * what the game sees, using a server on the loopback address. A test hands a provider to the
 * services, starts a request through the game's own component, then runs frames until the provider
 * has nothing pending. The components pick up the outcome during a frame, so a few more frames run
 * before most results are read. The server's handlers share local variables with the test by
 * reference, which lets one server play several kinds of host in turn.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/runtime/GameRuntime.h"
#include "game/services/HttpServices.h"
#include "game/services/InternetChecker.h"
#include "game/services/ServerTimeHandler.h"
#include "game/services/ServicePump.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ServicesFixture.h"

namespace zuno::test {
namespace {

using namespace std::chrono_literals;

// The parse is all or nothing: month, day, year and time must have their exact widths and be a
// real date, or the result is nullopt. No field is clamped or rolled over, so 24:00:00 does not
// become the next day.
TEST(ServerTime, BodiesParseExactlyWithSlashesOrDashes) {
  const CalendarTime christmasEve{2024, 12, 24, 23, 59, 59};
  struct Case {
    const char* body;
    std::optional<CalendarTime> expected;
  };
  const std::vector<Case> cases = {
      {"12/24/2024 23:59:59", christmasEve},
      {"12-24-2024 23:59:59", christmasEve},
      {"12/24-2024 23:59:59", christmasEve},  // each "/" becomes "-" before the parse
      {"01-06-2025 00:00:00", CalendarTime{2025, 1, 6, 0, 0, 0}},
      {"02-29-2024 12:00:00", CalendarTime{2024, 2, 29, 12, 0, 0}},
      {"02-29-2023 12:00:00", std::nullopt},  // not a leap year
      {"13-01-2024 12:00:00", std::nullopt},
      {"12-24-2024 24:00:00", std::nullopt},
      {"12-24-2024 23:60:00", std::nullopt},
      {"1-24-2024 23:59:59", std::nullopt},  // two digits per field
      {"12-24-24 23:59:59", std::nullopt},   // four-digit year
      {"12-24-2024T23:59:59", std::nullopt},
      {"12-24-2024 23:59:59\n", std::nullopt},  // exact: nothing after
      {"12.24.2024 23:59:59", std::nullopt},
      {"<html>busy</html>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(ServerTimeHandler::getDateTimeFromString(c.body), c.expected);
  }
}

// Tells apart three endings of a request: a readable date is passed on, a failed request falls
// back to the device's local time, and an answer that arrives but cannot be read calls nobody
// back.
TEST_F(ServicesScene, ServerTimeAnswersFailuresAndSilenceFromALoopbackHost) {
  LoopbackServer server;
  std::string body;
  server.http().Get(HttpServerClock::kPath, [&](const httplib::Request&, httplib::Response& res) {
    if (body == "500") {
      res.status = 500;
    } else if (body == "never") {
      // Sends no answer, so the request can end by its 0.4 second timeout alone.
      server.Hold();
    } else {
      res.set_content(body, "text/plain");
    }
  });
  ASSERT_GT(server.Start(), 0);
  // The slash at the end is deliberate: the next test gives the host without one, and both must
  // reach the same path.
  const std::string host = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  const std::string refusedHost = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
  const CalendarTime local = LocalCalendarTime();

  struct Case {
    const char* name;
    std::string host;
    std::string body;
    // Zero is a real expectation here: a garbage body must not fall back to local time.
    int calls;  // callbacks expected
    bool localTime;
    bool warning;
  };
  const std::vector<Case> cases = {
      {"slashes", host, "12/24/2024 23:59:59", 1, false, false},
      {"dashes", host, "12-24-2024 23:59:59", 1, false, false},
      {"garbage", host, "not a date", 0, false, false},
      {"HTTP 500", host, "500", 1, true, true},
      {"never answers", host, "never", 1, true, true},
      {"refused", refusedHost, "", 1, true, true},
      {"no host set", "", "", 1, true, false},  // not configured is not a fault
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    body = c.body;
    WebRequestOptions options;
    options.timeoutSeconds = 0.4;
    auto clock = std::make_unique<HttpServerClock>(c.host, options);
    // The raw pointer is taken before the move, because the services own the clock afterwards. It
    // is used only within this row, before the next Use replaces the provider.
    HttpServerClock* provider = clock.get();
    services().Use(std::move(clock));
    LogCapture log;
    std::vector<CalendarTime> got;
    ServerTimeHandler::Instance->GetServerTime([&](const CalendarTime& t) { got.push_back(t); });
    const int frames = FramesUntil([&] { return provider->pending() == 0; });
    ASSERT_LT(frames, 600) << "the request never ended";
    if (c.body == "never") {
      // A request that blocked the frame loop would be over within a frame or two, so a higher
      // count shows that it runs beside the game.
      EXPECT_GT(frames, 5) << "frames went on while the host was silent";
    }
    Frames(2);  // the handler looks at the end of a frame
    // Stops the test on a wrong count, since got[0] is read next.
    ASSERT_EQ(static_cast<int>(got.size()), c.calls);
    if (c.calls == 1 && c.localTime) {
      // Only year and month are compared, because the clock has moved on since local was read.
      EXPECT_EQ(got[0].year, local.year);
      EXPECT_EQ(got[0].month, local.month);
    }
    if (c.calls == 1 && !c.localTime) {
      EXPECT_EQ(got[0], (CalendarTime{2024, 12, 24, 23, 59, 59}));
    }
    EXPECT_EQ(log.Count(LogLevel::Warning) > 0, c.warning);
  }
}

// Both calls are made before a frame runs, so they are in flight together. The callbacks add
// instead of assigning: one called twice would give 12 or 2 instead of 6 or 1.
TEST_F(ServicesScene, ServerTimeCallsOverlapEachWithItsOwnAnswer) {
  LoopbackServer server;
  server.http().Get(HttpServerClock::kPath, [](const httplib::Request&, httplib::Response& res) {
    res.set_content("01/06/2025 08:00:00", "text/plain");
  });
  ASSERT_GT(server.Start(), 0);
  auto clock =
      std::make_unique<HttpServerClock>("http://127.0.0.1:" + std::to_string(server.port()), WebRequestOptions{});
  HttpServerClock* provider = clock.get();
  services().Use(std::move(clock));
  int a = 0, b = 0;
  ServerTimeHandler::Instance->GetServerTime([&](const CalendarTime& t) { a += t.day; });
  ServerTimeHandler::Instance->GetServerTime([&](const CalendarTime& t) { b += t.month; });
  ASSERT_LT(FramesUntil([&] { return provider->pending() == 0; }), 600);
  Frames(2);
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, 1);
}

// One checker lives through the whole test while the provider's surroundings change around it: a
// good answer, an HTTP error, recovery, no network, a stopped server and at last a provider
// without an address. The order matters, as each stage starts from the answer the one before it
// left.
TEST_F(ServicesScene, TheConnectivityCheckProbesEveryFiveSecondsAndReadsFailuresAsNoConnection) {
  LoopbackServer server;
  // Atomic because the server's handler uses them on another thread while the test reads and
  // changes them.
  std::atomic<int> hits{0};
  std::atomic<bool> fail{false};
  std::string query;
  server.http().Get("/", [&](const httplib::Request& req, httplib::Response& res) {
    ++hits;
    query = req.get_param_value("format");
    if (fail) {
      res.status = 503;
    } else {
      res.set_content("Sunny", "text/plain");
    }
  });
  ASSERT_GT(server.Start(), 0);
  std::atomic<bool> reachable{true};
  WebRequestOptions options;
  options.timeoutSeconds = 0.5;
  // The reachability is asked through this callback, so the test can switch the network off and on
  // without replacing the provider.
  auto conn = std::make_unique<HttpConnectivity>(server.Url("/"), options, [&] {
    return reachable ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
  });
  HttpConnectivity* provider = conn.get();
  services().Use(std::move(conn));
  InternetChecker& checker =
      runtime_->engine().scenes().active()->CreateObject("InternetChecker").AddComponent<InternetChecker>();

  EXPECT_FALSE(checker.hasInternetConnection()) << "no until a probe says otherwise";
  ASSERT_LT(FramesUntil([&] { return checker.hasInternetConnection(); }), 600);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(query, "0");

  // 240 frames at 60 a second stay short of the five second period, so the count must still be
  // one. The next probe then meets the 503.
  Frames(60 * 4);  // four seconds: still waiting out the period
  EXPECT_EQ(provider->probesSent(), 1);
  fail = true;
  ASSERT_LT(FramesUntil([&] { return !checker.hasInternetConnection(); }), 600)
      << "an HTTP error reads as no connection";
  EXPECT_EQ(hits, 2);

  fail = false;
  // The limit of 900 frames is 15 seconds of game time, room for three periods.
  ASSERT_LT(FramesUntil([&] { return checker.hasInternetConnection(); }, 900), 900);

  // Airplane mode: the answer turns false within one period, without a request.
  reachable = false;
  const int sent = provider->probesSent();
  // 302 frames are one full period and two frames to spare, so the checker has asked again at
  // least once.
  Frames(60 * 5 + 2);
  EXPECT_FALSE(checker.hasInternetConnection());
  Frames(60 * 10);
  EXPECT_EQ(provider->probesSent(), sent);

  // A network that is up but cannot reach the service.
  server.Stop();
  reachable = true;
  // Both conditions are needed: pending() is already 0 before the next probe starts, so by itself
  // it would end the wait too early.
  ASSERT_LT(FramesUntil([&] { return provider->probesSent() > sent && provider->pending() == 0; }, 900), 900);
  Frames(1);
  EXPECT_FALSE(checker.hasInternetConnection());

  // Without an address nothing is sent and the answer stays no.
  auto unset =
      std::make_unique<HttpConnectivity>("", options, [] { return NetworkReachability::ReachableViaLocalAreaNetwork; });
  HttpConnectivity* none = unset.get();
  services().Use(std::move(unset));
  // 660 frames cover two whole periods, so a provider that did send would have been caught doing
  // it.
  Frames(60 * 11);
  EXPECT_FALSE(checker.hasInternetConnection());
  EXPECT_EQ(none->probesSent(), 0);
}

}  // namespace
}  // namespace zuno::test
