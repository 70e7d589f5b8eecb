/*
 * Checks that the settings files reach the providers the program installs, and that analytics
 * events are stored and forwarded by the rules of consent. Settings are written to a temporary
 * save folder first, then InstallServices reads them together with the packaged ones and fills the
 * runtime's services. Events are followed to two ends: the collector on a loopback server and the
 * database in the save folder. The sink works in the background, so the tests wait for it before
 * reading either end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "app/ServiceSetup.h"
#include "engine/Log.h"
#include "engine/analytics/AnalyticsSink.h"
#include "game/runtime/GameRuntime.h"
#include "game/services/HouseAdvertising.h"
#include "game/services/HttpServices.h"
#include "game/services/ServiceSettings.h"
#include "tests/support/LoopbackServer.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of its own for each test, removed with all its contents at the end of the scope. It is
// declared before the runtime that keeps files in it, so it is destroyed after that runtime.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the final name over the six X characters, so it needs a writable buffer and
    // not a constant string.
    std::string pattern = (fs::temp_directory_path() / "zuno-setup-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The save folder's settings file points the program's providers at loopback hosts: the
// collector receives the events, the clock asks the time host, the adverts follow the supply.
TEST(ServiceSetup, TheSettingsFilePointsTheProvidersAtTheirHosts) {
  TempDir dir;
  // The certificate is made out to localhost, so the address below must use that name and not
  // 127.0.0.1. A plain HTTP server would not do, as the settings take https addresses only.
  const TestCertificate certificate(dir.path, "localhost");
  LoopbackServer server(certificate.cert.string(), certificate.key.string());
  std::mutex mutex;
  std::set<std::string> received;
  server.http().Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
    // With exceptions turned off a malformed body gives a discarded value, which is_object() then
    // filters out. The answer is sent either way.
    const auto body = nlohmann::json::parse(req.body, nullptr, false);
    std::lock_guard lock(mutex);
    if (body.is_object())
      for (const auto& e : body["events"]) received.insert(e["name"].get<std::string>());
    res.set_content("{}", "application/json");
  });
  server.http().Get("/server-tools/ServerTime.php", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("12/24/2026 10:00:00", "text/plain");
  });
  ASSERT_GT(server.Start(), 0);
  const std::string host = "https://localhost:" + std::to_string(server.port());

  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before InstallServices reads it.
  std::ofstream(dir.path / "settings.json") << nlohmann::json{
      {"analyticsCollectorUrl", host + "/collect"},
      {"serverTimeHost", host},
      {"trustedCertificates", certificate.cert.string()},
      {"advertFillRate", 0.0},
      {"requestTimeoutSeconds", 2}}.dump();
  RuntimeOptions o;
  o.persistentDataPath = dir.path;
  GameRuntime runtime(o);
  const app::InstalledServices installed =
      app::InstallServices(runtime.services(), ZUNO_SOURCE_DIR "/data", dir.path, 3);
  ASSERT_NE(installed.adverts, nullptr);
  ASSERT_NE(installed.consent, nullptr);
  // The two files are merged key by key: advertFillRate is in the save folder's file and wins,
  // while the load time is absent there and keeps its packaged value.
  EXPECT_EQ(installed.adverts->network().supply().fillRate, 0.0) << "the save folder's value";
  EXPECT_EQ(installed.adverts->network().supply().loadSeconds, 1.5) << "the packaged value";

  // Until the age gate has answered, nothing leaves the device; a child's events never do.
  Analytics& analytics = runtime.services().analytics();
  auto* recorded = dynamic_cast<RecordedAnalytics*>(&analytics);
  ASSERT_NE(recorded, nullptr);
  analytics.Send("before_the_gate", {});
  analytics.SetPlayerUnderAge(true);
  analytics.Send("a_childs_event", {});
  // Lets the sink finish with the first two events while the player still counts as under age.
  // Lifting the mark must not release them later.
  ASSERT_TRUE(recorded->sink().WaitIdle(10s));
  analytics.SetPlayerUnderAge(false);
  analytics.Send("level_start", {{"level", 4}});
  analytics.Send("skin_shared", {{"skin", std::string("SKIN_LAVA")}});
  ASSERT_TRUE(recorded->sink().WaitIdle(10s));
  {
    std::lock_guard lock(mutex);
    // Comparing the whole set proves both halves at once: the two later events arrived and the two
    // earlier ones did not.
    EXPECT_EQ(received, (std::set<std::string>{"level_start", "skin_shared"}));
  }
  const auto events = AnalyticsSink::ReadAll(app::AnalyticsDatabase(dir.path));
  // Being held back from the collector does not mean being dropped: all four events are in the
  // database.
  ASSERT_EQ(events.size(), 4u);
  for (const RecordedEvent& e : events) {
    SCOPED_TRACE(e.name);
    const bool local = e.name == "before_the_gate" || e.name == "a_childs_event";
    EXPECT_EQ(e.localOnly, local);
    EXPECT_EQ(e.forwarded, !local);
  }

  auto* clock = dynamic_cast<HttpServerClock*>(&runtime.services().serverClock());
  ASSERT_NE(clock, nullptr);
  // Starts with an error text, so that the empty error expected below can only come from a reply
  // that arrived.
  ServerClock::Reply reply{"", "none yet"};
  clock->Request([&](const ServerClock::Reply& r) { reply = r; });
  // No frames run in this test, so the clock is polled by hand. 500 rounds of 10 ms give about
  // five seconds, more than the two second request timeout.
  for (int i = 0; i < 500 && clock->pending() > 0; ++i) {
    clock->Poll(0.01);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(reply.error, "");
  EXPECT_EQ(reply.body, "12/24/2026 10:00:00");
}

// The addresses of the outside services take https only: anything else is one warning naming
// the setting, and the service stays as if it were not set.
TEST(ServiceSetup, AddressesThatAreNotHttpsAreRefusedWithTheSettingNamed) {
  const struct {
    const char* value;
    bool kept;
  } cases[] = {{"http://127.0.0.1:8080", false}, {"ftp://host.example", false},
               {"host.example", false},          {"https://", false},
               {"file:///etc/passwd", false},    {"https://host.example", true},
               {"HTTPS://host.example/x", true}};
  for (const auto& c : cases) {
    // Each pair of address and setting gets its own folder and log, so a refused value must give
    // exactly one warning and a kept one none.
    for (const char* key : {"serverTimeHost", "connectivityProbeUrl", "analyticsCollectorUrl"}) {
      SCOPED_TRACE(std::string(key) + " = " + c.value);
      TempDir dir;
      std::ofstream(dir.path / "settings.json") << nlohmann::json{{key, c.value}}.dump();
      LogCapture log;
      const ServiceSettings s = ServiceSettings::Load(ZUNO_SOURCE_DIR "/data", dir.path);
      const std::string& read = std::string(key) == "serverTimeHost"         ? s.serverTimeHost
                                : std::string(key) == "connectivityProbeUrl" ? s.connectivityProbeUrl
                                                                             : s.analyticsCollectorUrl;
      EXPECT_EQ(read, c.kept ? c.value : "");
      EXPECT_EQ(log.Count(LogLevel::Warning), c.kept ? 0u : 1u);
      if (!c.kept) {
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("Setting ") + key + " must be an https:// address"));
      }
    }
  }
}

// A file that breaks off halfway is ignored as a whole, and the installation still completes with
// the packaged values.
TEST(ServiceSetup, ABadSettingsFileWarnsAndLeavesTheDefaults) {
  TempDir dir;
  std::ofstream(dir.path / "settings.json") << "{\"analyticsCollectorUrl\": ";
  RuntimeOptions o;
  o.persistentDataPath = dir.path;
  GameRuntime runtime(o);
  // Capturing starts before InstallServices, because the warning is logged while that call reads
  // the file.
  LogCapture log;
  const app::InstalledServices installed =
      app::InstallServices(runtime.services(), ZUNO_SOURCE_DIR "/data", dir.path, 3);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "is not valid JSON; its settings are ignored"));
  EXPECT_EQ(installed.adverts->network().supply().fillRate, 0.9) << "the packaged value";
  // No collector: recorded only.
  runtime.services().analytics().Send("level_start", {{"level", 1}});
  auto* recorded = dynamic_cast<RecordedAnalytics*>(&runtime.services().analytics());
  ASSERT_TRUE(recorded->sink().Flush(10s));
  // Without a collector no send is tried, so none can fail, yet the event is still stored.
  EXPECT_EQ(recorded->sink().stats().failedSends, 0u);
  EXPECT_EQ(AnalyticsSink::ReadAll(app::AnalyticsDatabase(dir.path)).size(), 1u);
}

// SendInt must leave the same record as Send with a single number. The pairs cover the lowest int,
// an ordinary value and a name that needs escaping in JSON.
TEST(ServiceSetup, AnEventWithOneNumberIsRecordedAsTheGeneralWayRecordsIt) {
  TempDir dir;
  RuntimeOptions o;
  o.persistentDataPath = dir.path;
  GameRuntime runtime(o);
  app::InstallServices(runtime.services(), ZUNO_SOURCE_DIR "/data", dir.path, 3);
  Analytics& analytics = runtime.services().analytics();
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, so negating
  // it would give a wider type.
  analytics.Send("level_start", {{"level", -2147483647 - 1}});
  analytics.SendInt("level_start", "level", -2147483647 - 1);
  analytics.Send("challenge_win", {{"challenge", 120}});
  analytics.SendInt("challenge_win", "challenge", 120);
  analytics.Send("odd", {{"a \"quoted\" name", 7}});
  analytics.SendInt("odd", "a \"quoted\" name", 7);  // escaped as the general way does
  auto* recorded = dynamic_cast<RecordedAnalytics*>(&analytics);
  ASSERT_NE(recorded, nullptr);
  ASSERT_TRUE(recorded->sink().Flush(10s));
  const auto events = AnalyticsSink::ReadAll(app::AnalyticsDatabase(dir.path));
  ASSERT_EQ(events.size(), 6u);
  // Events come in pairs, Send at the even index and SendInt right after it, so the loop goes in
  // twos and compares neighbours.
  for (size_t i = 0; i < events.size(); i += 2) {
    SCOPED_TRACE(events[i].name);
    EXPECT_EQ(events[i + 1].name, events[i].name);
    EXPECT_EQ(events[i + 1].parameters, events[i].parameters);
  }
  // Both ways add to the same count for a name, so one call of each makes two.
  EXPECT_EQ(recorded->counts().at("level_start"), 2);
  EXPECT_EQ(recorded->counts().at("odd"), 2);
}

}  // namespace
}  // namespace zuno::test
