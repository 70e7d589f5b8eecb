/*
 * Runs web requests against a server on the loopback interface and checks how network interfaces
 * are judged. A test registers its handlers, starts the server, sends a request that returns at
 * once, and then polls it in short steps as a game frame would. Only when the request is done are
 * its error, text and status code compared. The cases cover HTTP errors, size and time limits,
 * aborts, refused schemes and certificates. The reachability test needs no server: it feeds
 * made-up interface lists to the rule and then compares it with the machine's own state.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/Reachability.h"
#include "engine/net/WebRequest.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MappedLibraries.h"

namespace zuno::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Polls the way a frame does: one non-blocking look per 10 ms step, at most `steps` of them.
// Returns the number of looks it took; the request is done when it returns less than `steps`.
int PollLikeFrames(const WebRequest& r, int steps = 1000) {
  // The default of 1000 looks allows at least 10 s, so the tests take a result of 1000 as a
  // request that never finished.
  int i = 0;
  for (; i < steps && !r.isDone(); ++i) std::this_thread::sleep_for(10ms);
  return i;
}

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the X characters in place, so it needs a writable string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "zuno-net-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The overload that takes an error code does not throw when removal fails, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

#if defined(__linux__)
bool CurlMapped() { return LibraryMapped("libcurl"); }

// A start that sends nothing maps no network library: libcurl (and the two dozen libraries it
// brings) is opened with the first request.
TEST(WebRequest, TheNetworkLibraryIsOpenedWithTheFirstRequest) {
  // Holds only in a process where no request has been sent yet.
  EXPECT_FALSE(CurlMapped()) << "mapped at start";
  LoopbackServer server;
  server.http().Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
  ASSERT_GT(server.Start(), 0);
  // Starting the server must not map the library either, so the check at the end can put it down
  // to the request.
  EXPECT_FALSE(CurlMapped());
  auto r = WebRequest::Get(server.Url("/ok"));
  ASSERT_LT(PollLikeFrames(*r), 1000);
  EXPECT_EQ(r->text(), "hi");
  EXPECT_TRUE(CurlMapped());
}
#endif

TEST(WebRequest, AnswersAndHttpErrors) {
  LoopbackServer server;
  server.http().Get("/ok",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
  server.http().Get("/fail", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("broken", "text/plain");
  });
  server.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.http().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(4096, 'x'), "text/plain");
  });
  server.http().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    // Sends back the content type and the body joined by a bar, so one comparison shows that both
    // arrived.
    res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
  });
  ASSERT_GT(server.Start(), 0);

  struct Case {
    std::string path;
    bool post;
    std::string error;  // expected substring; empty = success
    std::string body;
    long status;
  };
  const std::vector<Case> cases = {
      {"/ok", false, "", "hello", 200},
      {"/fail", false, "HTTP error 500", "broken", 500},
      {"/missing", false, "HTTP error 404", "", 404},
      {"/big", false, "larger than 1024 bytes", "", 200},
      {"/echo", true, "", "application/json|{\"a\":1}", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    WebRequestOptions opts;
    // The 4096-byte answer of /big is over this limit, while the other bodies are far below it.
    opts.maxBodyBytes = 1024;
    auto r = c.post ? WebRequest::Post(server.Url(c.path), "{\"a\":1}", "application/json", opts)
                    : WebRequest::Get(server.Url(c.path), opts);
    ASSERT_LT(PollLikeFrames(*r), 1000);
    if (c.error.empty()) {
      EXPECT_EQ(r->error(), "");
    } else {
      EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
    }
    // A failed status does not discard the answer: the body of the 500 is still readable. For
    // /missing and /big the text is not compared.
    if (c.error.empty() || c.status == 500) {
      EXPECT_EQ(r->text(), c.body);
    }
    // The status is kept even when the request ends in an error: /big reports 200 although its
    // body was too large.
    EXPECT_EQ(r->responseCode(), c.status);
  }
}

TEST(WebRequest, ASilentServerIsEndedByTheTimeLimitWhileFramesGoOn) {
  LoopbackServer server;
  server.http().Get("/never", [&](const httplib::Request&, httplib::Response& res) {
    // Keeps the handler waiting, so no answer comes before the client's own limit ends the
    // request.
    server.Hold();
    res.set_content("late", "text/plain");
  });
  ASSERT_GT(server.Start(), 0);

  WebRequestOptions opts;
  opts.timeoutSeconds = 0.3;
  auto r = WebRequest::Get(server.Url("/never"), opts);
  EXPECT_FALSE(r->isDone());  // Get returned before any answer could exist
  const int looks = PollLikeFrames(*r);
  ASSERT_LT(looks, 1000) << "the time limit did not end the request";
  // A limit of 0.3 s at 10 ms a look allows about 30 looks. More than 3 is enough to show that the
  // caller was not blocked, and leaves room for a slow machine.
  EXPECT_GT(looks, 3) << "frames went on while the request waited";
  EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
  EXPECT_EQ(r->text(), "");
}

TEST(WebRequest, RefusedConnectionsAndAbortsEndWithAnError) {
  // Nothing listens on this port, so the connection fails without any server being involved.
  auto refused = WebRequest::Get("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/");
  ASSERT_LT(PollLikeFrames(*refused), 1000);
  EXPECT_FALSE(refused->error().empty());

  auto other = WebRequest::Get("file:///etc/passwd");
  ASSERT_LT(PollLikeFrames(*other), 1000);
  EXPECT_FALSE(other->error().empty()) << "only http and https may be fetched";
  EXPECT_EQ(other->text(), "");

  LoopbackServer server;
  server.http().Get("/hold", [&](const httplib::Request&, httplib::Response&) { server.Hold(); });
  ASSERT_GT(server.Start(), 0);
  auto held = WebRequest::Get(server.Url("/hold"));
  // Gives the request time to get under way, so that the abort meets one in flight.
  std::this_thread::sleep_for(50ms);
  held->Abort();
  ASSERT_TRUE(held->WaitUntilDone(5s));
  EXPECT_EQ(held->error(), "aborted");
}

TEST(WebRequest, CertificatesAreChecked) {
  // Declared before the certificates, so the folder is removed only after both are gone.
  TempDir dir;
  TestCertificate good(dir.path, "localhost");
  TestCertificate otherName(dir.path, "elsewhere.invalid");

  struct Case {
    const TestCertificate* served;
    std::string trusted;  // caFile; empty = the system's store
    bool succeeds;
  };
  const std::vector<Case> cases = {
      {&good, "", false},                            // self-signed, unknown to the system
      {&good, good.cert.string(), true},             // trusted and for this host
      {&otherName, otherName.cert.string(), false},  // trusted, but for another host name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.served->cert.filename().string() + " trusted=" + c.trusted);
    // The certificate is fixed when the server is constructed, so each case needs a new server.
    LoopbackServer server(c.served->cert.string(), c.served->key.string());
    server.http().Get("/t",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    ASSERT_GT(server.Start(), 0);
    WebRequestOptions opts;
    opts.caFile = c.trusted;
    // The address names localhost and not an IP number, because the host name is what the
    // certificate is checked against. That is why the second certificate fails even though it is
    // trusted.
    auto r = WebRequest::Get(server.Url("/t", "localhost"), opts);
    ASSERT_LT(PollLikeFrames(*r), 1000);
    EXPECT_EQ(r->error().empty(), c.succeeds) << r->error();
    // A refused certificate must also leave no text: nothing of the answer may reach the caller.
    EXPECT_EQ(r->text(), c.succeeds ? "secure" : "");
  }
}

TEST(Reachability, LoopbackAloneIsNoNetwork) {
  using R = NetworkReachability;
  struct Case {
    // The three flags in each row are, in order: up, loopback, has an address.
    std::vector<NetworkInterfaceInfo> interfaces;
    R expected;
  };
  // An interface counts only if it is up, has an address and is not loopback. The last two rows
  // show the choice among those that count: wwan0 alone gives the carrier network, but with wlan0
  // beside it the local network wins.
  const std::vector<Case> cases = {
      {{}, R::NotReachable},
      {{{"lo", true, true, true}}, R::NotReachable},
      {{{"lo", true, true, true}, {"eth0", false, false, true}}, R::NotReachable},  // down
      {{{"lo", true, true, true}, {"eth0", true, false, false}}, R::NotReachable},  // up, no address
      {{{"lo", true, true, true}, {"eth0", true, false, true}}, R::ReachableViaLocalAreaNetwork},
      {{{"wwan0", true, false, true}}, R::ReachableViaCarrierDataNetwork},
      {{{"wwan0", true, false, true}, {"wlan0", true, false, true}}, R::ReachableViaLocalAreaNetwork},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ReachabilityOf(cases[i].interfaces), cases[i].expected);
  }
  // The machine's own list holds at least its loopback interface, and the reading from the
  // kernel that the periodic check uses comes to what the list says.
  bool sawLoopback = false;
  for (const auto& i : ListNetworkInterfaces()) sawLoopback |= i.loopback;
  EXPECT_TRUE(sawLoopback);
  // Compares two ways of reading the same machine and expects no particular answer, so it holds
  // with or without a network.
  EXPECT_EQ(QueryNetworkReachability(), ReachabilityOf(ListNetworkInterfaces()));
}

}  // namespace
}  // namespace zuno::test
