#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "game/services/ConnectivityProbe.h"
#include "game/services/ServerTimeClient.h"
#include "tests/support/LoopbackServer.h"

namespace zuno::test {
namespace {

using namespace std::chrono_literals;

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
      {"1-24-2024 23:59:59", std::nullopt},     // two digits per field
      {"12-24-24 23:59:59", std::nullopt},      // four-digit year
      {"12-24-2024T23:59:59", std::nullopt},
      {"12-24-2024 23:59:59\n", std::nullopt},  // exact: nothing after
      {"12.24.2024 23:59:59", std::nullopt},
      {"<html>busy</html>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(getDateTimeFromString(c.body), c.expected);
  }
}

// Polls the client like frames do, at most `frames` times, 10 ms apart.
int PollFrames(ServerTimeClient& client, int frames = 1000) {
  int i = 0;
  for (; i < frames && client.pending() > 0; ++i) {
    client.Poll();
    if (client.pending() > 0) std::this_thread::sleep_for(10ms);
  }
  return i;
}

TEST(ServerTime, AnswersFailuresAndSilenceAgainstALoopbackHost) {
  LoopbackServer server;
  std::string body;
  server.http().Get(ServerTimeClient::kPath, [&](const httplib::Request&, httplib::Response& res) {
    if (body == "500") {
      res.status = 500;
    } else if (body == "never") {
      server.Hold();
    } else {
      res.set_content(body, "text/plain");
    }
  });
  ASSERT_GT(server.Start(), 0);
  const std::string host = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string refusedHost = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
  const CalendarTime local = LocalCalendarTime();

  struct Case {
    const char* name;
    std::string host;
    std::string body;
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    body = c.body;
    ServerTimeClient client(c.host + "/", 0.4);
    LogCapture log;
    std::vector<CalendarTime> got;
    client.GetServerTime([&](const CalendarTime& t) { got.push_back(t); });
    const int frames = PollFrames(client);
    ASSERT_LT(frames, 1000) << "the request never ended";
    if (c.body == "never") {
      EXPECT_GT(frames, 5) << "frames went on while the host was silent";
    }
    ASSERT_EQ(static_cast<int>(got.size()), c.calls);
    if (c.calls == 1 && c.localTime) {
      EXPECT_EQ(got[0].year, local.year);
      EXPECT_EQ(got[0].month, local.month);
    }
    if (c.calls == 1 && !c.localTime) {
      EXPECT_EQ(got[0], (CalendarTime{2024, 12, 24, 23, 59, 59}));
    }
    EXPECT_EQ(log.Count(LogLevel::Warning) > 0, c.warning);
  }
}

TEST(ServerTime, OverlappingCallsAndNoHost) {
  LoopbackServer server;
  server.http().Get(ServerTimeClient::kPath, [](const httplib::Request&, httplib::Response& res) {
    res.set_content("01/06/2025 08:00:00", "text/plain");
  });
  ASSERT_GT(server.Start(), 0);
  ServerTimeClient client("http://127.0.0.1:" + std::to_string(server.port()), 2.0);
  int a = 0, b = 0;
  client.GetServerTime([&](const CalendarTime& t) { a += t.day; });
  client.GetServerTime([&](const CalendarTime& t) { b += t.month; });
  ASSERT_LT(PollFrames(client), 1000);
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, 1);

  ServerTimeClient none("", 2.0);
  LogCapture log;
  int called = 0;
  none.GetServerTime([&](const CalendarTime&) { ++called; });
  EXPECT_EQ(called, 1) << "without a host the local date answers at once";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No server time host is set"));
  EXPECT_EQ(none.pending(), 0u);
}

// Advances the probe in 0.1 s steps of game time until it has no request open (bounded).
void Settle(ConnectivityProbe& p) {
  for (int i = 0; i < 500 && p.probing(); ++i) {
    p.Advance(0.0);
    std::this_thread::sleep_for(10ms);
  }
}

TEST(ConnectivityProbe, ProbesEveryPeriodAndReadsFailuresAsNoConnection) {
  LoopbackServer server;
  std::atomic<int> hits{0};
  std::atomic<bool> fail{false};
  std::string query;
  server.http().Get("/", [&](const httplib::Request& req, httplib::Response& res) {
    ++hits;
    query = req.get_param_value("format");
    if (fail) res.status = 503;
    else res.set_content("Sunny", "text/plain");
  });
  ASSERT_GT(server.Start(), 0);
  auto reach = NetworkReachability::ReachableViaLocalAreaNetwork;
  ConnectivityProbe probe(server.Url("/"), 0.5, [&] { return reach; });

  EXPECT_FALSE(probe.hasInternetConnection()) << "no until a probe says otherwise";
  probe.Advance(0.016);
  Settle(probe);
  EXPECT_TRUE(probe.hasInternetConnection());
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(query, "0");

  probe.Advance(4.9);
  EXPECT_EQ(probe.requestsSent(), 1) << "the next probe waits its period";
  fail = true;
  probe.Advance(0.2);
  Settle(probe);
  EXPECT_FALSE(probe.hasInternetConnection()) << "an HTTP error reads as no connection";
  EXPECT_EQ(hits, 2);

  fail = false;
  probe.Advance(5.0);
  Settle(probe);
  EXPECT_TRUE(probe.hasInternetConnection());

  // Airplane mode: the answer turns false within one period, without a request.
  reach = NetworkReachability::NotReachable;
  const int sent = probe.requestsSent();
  probe.Advance(5.0);
  EXPECT_FALSE(probe.hasInternetConnection());
  probe.Advance(5.0);
  EXPECT_EQ(probe.requestsSent(), sent);

  // A network that is up but cannot reach the service.
  server.Stop();
  reach = NetworkReachability::ReachableViaLocalAreaNetwork;
  probe.Advance(5.0);
  Settle(probe);
  EXPECT_FALSE(probe.hasInternetConnection());
  EXPECT_EQ(probe.requestsSent(), sent + 1);

  ConnectivityProbe unset("", 0.5, [] { return NetworkReachability::ReachableViaLocalAreaNetwork; });
  unset.Advance(5.0);
  EXPECT_FALSE(unset.hasInternetConnection());
  EXPECT_EQ(unset.requestsSent(), 0) << "without an address nothing is sent";
}

}  // namespace
}  // namespace zuno::test
