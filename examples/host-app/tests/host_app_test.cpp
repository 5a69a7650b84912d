// zentavo-host end to end: the shipped library in a child process, against the local back end
// over HTTP on a free loopback port, with its own data folder and bundle information.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zentavo/test-backend/test_backend.hpp"

// The test's own environment. runHost copies it into the child's environment, minus every ZENTAVO_
// variable.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::Matcher;
using ::testing::MatchesRegex;
using ::testing::Not;
using zentavo::testbackend::Answer;
using zentavo::testbackend::BackendConfig;
using zentavo::testbackend::Route;
using zentavo::testbackend::TestBackend;

// exitCode stays -1 until runHost sets it to the child's exit status, or to 128 plus the signal
// number when a signal ended the child.
struct HostRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A temporary folder with the host's data folder and, unless asked otherwise, its bundle
// information.
class HostFolder {
 public:
  // mkdtemp replaces XXXXXX in place, so pattern holds the new folder's path once it returns. When
  // it fails, nothing has been made and the constructor throws.
  explicit HostFolder(bool withBundleInfo = true) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentavo-host-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
    if (!withBundleInfo)
      return;
    // The identifier and short version written here are what HostVerdictTest expects in the
    // register target "/device/com.example.host/1.0/".
    std::ofstream(root_ / "Info.json")
        << R"({"CFBundleIdentifier": "com.example.host", "CFBundleShortVersionString": "1.0",)"
        << R"( "CFBundleVersion": "7"})";
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~HostFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Only a path; nothing here creates the folder. The child is told of it through
  // ZENTAVO_DATA_DIR.
  std::filesystem::path dataDir() const { return root_ / "data"; }
  // The path is returned even without bundle information, so the host is pointed at a missing file
  // and prints its warning.
  std::filesystem::path bundleInfo() const { return root_ / "Info.json"; }

 private:
  std::filesystem::path root_;
};

// Runs zentavo-host with `args` to its end, with both output streams captured.
HostRun runHost(const std::vector<std::string>& args, const HostFolder& folder) {
  // ZENTAVO_ variables set in the test's own environment, such as a key, are dropped. The child
  // gets only the two added below.
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (!text.starts_with("ZENTAVO_"))
      env.emplace_back(text);
  }
  env.push_back("ZENTAVO_DATA_DIR=" + folder.dataDir().string());
  env.push_back("ZENTAVO_BUNDLE_INFO=" + folder.bundleInfo().string());

  // posix_spawn does not search PATH, so argv[0] must be the executable's full path, which comes
  // from the ZENTAVO_HOST_PATH macro.
  std::vector<std::string> argvText{ZENTAVO_HOST_PATH};
  argvText.insert(argvText.end(), args.begin(), args.end());
  // The pointers point into each string's buffer, with a trailing null. argvText and env live
  // until the function returns, so they stay valid through the spawn.
  auto pointers = [](std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts)
      out.push_back(text.data());
    out.push_back(nullptr);
    return out;
  };
  auto argv = pointers(argvText);
  auto envp = pointers(env);

  std::array<int, 2> out{}, err{};
  // Both pipes are close-on-exec, so the child keeps only the duplicates on descriptors 1 and 2,
  // which dup2 leaves without that flag.
  if (pipe2(out.data(), O_CLOEXEC) != 0 || pipe2(err.data(), O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its write ends. Otherwise the read ends would never report end of file
  // and the loop below would never stop.
  close(out[1]);
  close(err[1]);
  if (spawned != 0)
    throw std::runtime_error("cannot start zentavo-host");

  HostRun run;
  // Both streams are drained together. A child that fills one pipe while the test waits on the
  // other would otherwise block forever.
  std::array<pollfd, 2> fds{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
  std::array<std::string*, 2> sinks{&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    // A failed poll, such as one interrupted by a signal, is simply retried.
    if (poll(fds.data(), fds.size(), -1) < 0)
      continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A descriptor of -1 marks a stream already closed; poll ignores negative descriptors.
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      char buffer[4096];
      // A hang-up also sets revents. read then returns 0, and that, like an error, closes the
      // stream.
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  // The child is reaped only after both streams end. A signal death is mapped as a shell reports
  // it: SIGKILL (9) gives 137.
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// The verdict lines among what zentavo-host printed (debug logging may print more).
std::vector<std::string> verdictLines(const std::string& out) {
  // A last line without a trailing line feed is not examined.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = out.substr(start, end - start);
    if (line.starts_with("action=") || line.starts_with("error="))
      lines.push_back(line);
  }
  return lines;
}

// The key matches config.apiKey in the tests that set it. The 60 s timeout is far above what a
// healthy run needs.
std::vector<std::string> baseArgs(const TestBackend& backend) {
  return {"--base-url", backend.baseUrl(), "--api-key", "key-1234", "--timeout-s", "60"};
}

// The URL of a loopback port that is bound but not listening: connections to it are refused, and
// no other program can take the port while this test process runs (the socket is never closed).
std::string refusingUrl() {
  // A function-local static, so the socket is bound on the first call only and every later call
  // gets the same URL. Port 0 lets the kernel pick a free port, which getsockname reads back.
  // listen is never called, so connections are refused.
  static const std::string url = [] {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot bind a loopback port");
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }();
  return url;
}

// The start of the standard-error line for a notInitialized verdict. It is shared by the three
// cases where registration cannot succeed.
constexpr const char* kRegistrationFailed =
    "zentavo-host: notInitialized: the SDK did not start: the registration failed";

// One parameter of HostVerdictTest. name names the test instance and is printed by PrintTo.
// reachesBackend is false when the base URL points elsewhere, which skips the register assertions.
struct HostCase {
  const char* name;
  // Scripts the back end and adjusts the arguments (which start with --base-url and its value).
  std::function<void(TestBackend&, std::vector<std::string>&)> setUp;
  int exitCode;
  Matcher<std::string> out;
  Matcher<std::string> err;
  bool reachesBackend = true;
};

// gtest finds this through argument-dependent lookup, so a failing instance is shown by its name
// and not as raw bytes.
void PrintTo(const HostCase& c, std::ostream* out) {
  *out << c.name;
}

class HostVerdictTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostVerdictTest, PrintsTheVerdictWithItsReasonAndExitStatus) {
  // By default the back end answers with these two checks and the action BLOCK, which the Accepted
  // case prints as action=block.
  BackendConfig config;
  config.apiKey = "key-1234";
  config.checks = {"NETWORK_NAME_IS_TUN", "JAILBREAK_DYLD_SUSPICIOUS_LIBRARIES"};
  config.action = "BLOCK";
  TestBackend backend(config);
  auto args = baseArgs(backend);
  // setUp runs before runHost, so scripted answers and changed arguments are in place before the
  // child starts.
  GetParam().setUp(backend, args);
  HostFolder folder;

  const auto run = runHost(args, folder);
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
  EXPECT_THAT(run.out, GetParam().out);
  EXPECT_THAT(run.err, GetParam().err);
  // The register target must start with /device/ followed by the identifier and short version from
  // HostFolder's Info.json. rfind at 0 is a prefix test.
  if (GetParam().reachesBackend) {
    ASSERT_GE(backend.count(Route::Register), 1u);
    EXPECT_EQ(backend.requests(Route::Register)[0].target.rfind("/device/com.example.host/1.0/", 0),
              0u);
  }
}

// The last argument names each instance after HostCase::name.
INSTANTIATE_TEST_SUITE_P(
    Answers, HostVerdictTest,
    ::testing::Values(
        HostCase{"Accepted", [](TestBackend&, std::vector<std::string>&) {}, 0,
                 MatchesRegex("action=block signature=ticket-[0-9]+\n"),
                 Not(HasSubstr("zentavo-host:"))},
        // A ticket cannot break the line or forge another one: what is not plain text is escaped.
        HostCase{"TicketWithControlCharacters",
                 [](TestBackend& backend, std::vector<std::string>&) {
                   backend.script(
                       Route::Check,
                       Answer::json(200, R"({"action": "SAFE", "ticket": )"
                                         R"("t-1\nerror=forged\r\t\\ \u001b[2J\u0085\u00e9"})"));
                 },
                 0,
                 Eq("action=safe signature=t-1\\nerror=forged\\r\\t\\\\ \\x1b[2J\\u0085"
                    "\xc3\xa9\n"),
                 Not(HasSubstr("zentavo-host:"))},
        // Nor can it reorder what a terminal shows: the bidirectional formatting characters are
        // escaped; their neighbours U+200D and U+2065 are not.
        HostCase{"TicketWithBidirectionalControls",
                 [](TestBackend& backend, std::vector<std::string>&) {
                   // U+200D and U+2065 fall outside the escaped ranges, so they arrive as their
                   // raw UTF-8 bytes E2 80 8D and E2 81 A5.
                   backend.script(Route::Check,
                                  Answer::json(200, R"({"action": "SAFE", "ticket": )"
                                                    R"("\u202ex\u200e\u200f\u202a\u202b\u202c)"
                                                    R"(\u202d\u2066\u2067\u2068\u2069)"
                                                    R"(\u200d\u2065"})"));
                 },
                 0,
                 Eq("action=safe signature=\\u202ex\\u200e\\u200f\\u202a\\u202b\\u202c"
                    "\\u202d\\u2066\\u2067\\u2068\\u2069\xe2\x80\x8d\xe2\x81\xa5\n"),
                 Not(HasSubstr("zentavo-host:"))},
        HostCase{"ForbiddenUserAtCheck",
                 [](TestBackend& backend, std::vector<std::string>&) {
                   // A forbidden-user answer at the check surfaces as the noActiveApiKey verdict
                   // and exit status 3.
                   backend.script(Route::Check, Answer::forbiddenUser());
                 },
                 3, Eq("error=noActiveApiKey\n"),
                 HasSubstr("zentavo-host: noActiveApiKey: the back end refused the API key")},
        HostCase{"FailedRegistration",
                 [](TestBackend& backend, std::vector<std::string>&) {
                   // A failing registration does not refuse the start. The check completes with
                   // notInitialized, so the status is 3, not 2.
                   backend.script(Route::Register, Answer::error(500, "internal", "down"));
                 },
                 3, Eq("error=notInitialized\n"), HasSubstr(kRegistrationFailed)},
        HostCase{"RefusedApiKey",
                 [](TestBackend&, std::vector<std::string>& args) {
                   *(std::find(args.begin(), args.end(), "--api-key") + 1) = "wrong-key";
                 },
                 3, Eq("error=notInitialized\n"), HasSubstr(kRegistrationFailed)},
        HostCase{"NothingListening",
                 [](TestBackend&, std::vector<std::string>& args) { args[1] = refusingUrl(); }, 3,
                 Eq("error=notInitialized\n"),
                 AllOf(HasSubstr(kRegistrationFailed), HasSubstr("run with --debug")), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Even with debug logging on, neither stream may contain the API key or the client secret.
// grantedTokens confirms the client-credentials path was used, and --count 2 makes the host wait
// for a second verdict.
TEST(HostTest, WithClientCredentialsAndDebugLoggingNoSecretIsPrinted) {
  BackendConfig config;
  config.apiKey = "key-1234";
  config.clientId = "client-1";
  config.clientSecret = "secret-5678";
  config.checks = {"NETWORK_NAME_IS_TUN"};
  config.configuration = {{"periodic_interval", "100"}};
  TestBackend backend(config);
  HostFolder folder;

  auto args = baseArgs(backend);
  args.insert(args.end(),
              {"--token-url", backend.tokenUrl(), "--client-id", "client-1", "--client-secret",
               "secret-5678", "--user-id", "user-9", "--debug", "--count", "2"});
  const auto run = runHost(args, folder);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(verdictLines(run.out),
              ElementsAre(MatchesRegex("action=safe signature=ticket-[0-9]+"),
                          MatchesRegex("action=safe signature=ticket-[0-9]+")));
  EXPECT_FALSE(backend.grantedTokens().empty());
  for (const auto& output : {run.out, run.err}) {
    EXPECT_THAT(output, Not(HasSubstr("key-1234")));
    EXPECT_THAT(output, Not(HasSubstr("secret-5678")));
  }
}

// Every check type that has a detection, asked for at once: each runs its real test on this
// machine and its result reaches the back end in the order of the registration answer. The
// instrumentation-server detection probes 127.0.0.1:27042, hence the test's name (its lock).
TEST(HostTest, RunsEveryDetectionOnThisMachinePort27042) {
  // The order matters: the check request's entries are compared with this list index by index.
  const std::vector<std::string> types{"MOCK_LOCATION_FLAGS",
                                       "NETWORK_NAME_IS_TUN",
                                       "NETWORK_NAME_IS_UTUN",
                                       "NETWORK_NAME_IS_PPP",
                                       "NETWORK_NAME_IS_TAP",
                                       "NETWORK_NAME_IS_IPSEC",
                                       "NETWORK_INTERFACE_IS_OTHER",
                                       "JAILBREAK_SUSPICIOUS_APPS_PATH",
                                       "JAILBREAK_SUSPICIOUS_SYSTEM_PATHS",
                                       "JAILBREAK_DYLD_SUSPICIOUS_LIBRARIES",
                                       "JAILBREAK_FRIDA_DETECTION",
                                       "JAILBREAK_URI_SCHEMES_DETECTION",
                                       "JAILBREAK_SANDBOX"};
  BackendConfig config;
  config.apiKey = "key-1234";
  config.checks = types;
  TestBackend backend(config);
  HostFolder folder;

  const auto run = runHost(baseArgs(backend), folder);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(verdictLines(run.out),
              ElementsAre(MatchesRegex("action=safe signature=ticket-[0-9]+")));
  ASSERT_GE(backend.count(Route::Check), 1u);
  // Only the first check request is examined.
  const auto body = nlohmann::json::parse(backend.requests(Route::Check)[0].body);
  const auto& checks = body.at("checks");
  ASSERT_EQ(checks.size(), types.size());
  std::map<std::string, std::string> statuses;
  for (std::size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(checks[i].at("check_type"), types[i]);
    statuses[types[i]] = checks[i].at("status");
  }
  // Without --location nothing feeds a fix: the mock-location detection reports the reason.
  EXPECT_EQ(statuses["MOCK_LOCATION_FLAGS"], "NOT_OK");
  // This status depends on the machine, so it is asserted only where /bin/bash exists.
  if (std::filesystem::exists("/bin/bash")) {
    EXPECT_EQ(statuses["JAILBREAK_SUSPICIOUS_SYSTEM_PATHS"], "NOT_OK");  // one of the paths
  }
  EXPECT_EQ(statuses["JAILBREAK_DYLD_SUSPICIOUS_LIBRARIES"], "OK");
  EXPECT_EQ(statuses["JAILBREAK_URI_SCHEMES_DETECTION"], "OK");  // no schemes declared
}

// A fix fed with --location, before the SDK starts, reaches the check's location header, and its
// source flags turn the mock-location detection.
TEST(HostTest, AFedFixReachesTheCheckAndItsSourceFlagsTheMockLocationDetection) {
  // Each flag suffix is appended to the fixed fix. Any source flag makes the mock-location
  // detection report NOT_OK; no flag reports OK.
  struct Case {
    const char* flags;
    const char* status;
  };
  const Case cases[] = {{"", "OK"},
                        {",simulated", "NOT_OK"},
                        {",accessory", "NOT_OK"},
                        {",accessory,simulated", "NOT_OK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    BackendConfig config;
    config.apiKey = "key-1234";
    config.checks = {"MOCK_LOCATION_FLAGS"};
    TestBackend backend(config);
    HostFolder folder;
    auto args = baseArgs(backend);
    // The header must repeat these numbers: LAT:52.5, LON:-13.25, ACC:12 or 12.0, and SPD:1.5. TMP
    // may be any digits.
    args.insert(args.end(), {"--location", std::string("52.5,-13.25,12,1.5") + c.flags});
    const auto run = runHost(args, folder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_GE(backend.count(Route::Check), 1u);
    const auto check = backend.requests(Route::Check)[0];
    EXPECT_THAT(check.header("X-DeviceLastLocation").value_or("<none>"),
                MatchesRegex("LAT:52\\.5;LON:-13\\.25;ACC:12(\\.0)?;TMP:[0-9]+;SPD:1\\.5;"
                             "TYP:Core Location;FOR:true"));
    const auto checks = nlohmann::json::parse(check.body).at("checks");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].at("status"), c.status);
    // An error key would mean the detection failed rather than judged the fix.
    EXPECT_FALSE(checks[0].contains("error"));
  }
}

TEST(HostTest, ARefusedStartEndsAtOnceWithTheReason) {
  HostFolder folder;
  // An empty base URL passes the command-line checks, because the option is present. The SDK's
  // start then refuses it, giving status 2 and nothing on standard output.
  const auto run = runHost({"--base-url", "", "--api-key", "k"}, folder);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("BaseUrl must be provided"));
}

// A base or token URL that no call could use ends the start at once, as an empty base URL does,
// with the reason and without the URL's text; nothing reaches the back end.
TEST(HostTest, AUrlThatCannotWorkIsRefusedAtTheStart) {
  // A default back end, used only for a working host and port and to confirm that no request
  // reaches it.
  TestBackend backend;
  struct Case {
    std::string baseUrl;
    std::string tokenUrl;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"ftp://secret.example/api", "", "BaseUrl must use http or https (it uses ftp)"},
      {"file:///etc/secret", "", "BaseUrl must use http or https (it uses file)"},
      {backend.baseUrl() + "/a\x1B[2Jsecret", "", "BaseUrl must not contain a control character"},
      // The transport's own words on why it cannot parse a URL change between its releases.
      {"http://user:secret/x@" + backend.baseUrl().substr(7), "", "BaseUrl is not a valid URL ("},
      {backend.baseUrl() + "/api?secret=1", "",
       R"(BaseUrl must not contain a query ("?" and what follows))"},
      {backend.baseUrl() + "/api#secret", "",
       R"(BaseUrl must not contain a fragment ("#" and what follows))"},
      {backend.baseUrl(), "gopher://secret.example/token",
       "AuthTokenUrl must use http or https (it uses gopher)"},
  };
  HostFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // No --timeout-s is given, because each case is expected to end at the start.
    std::vector<std::string> args{"--base-url", c.baseUrl, "--api-key", "k"};
    if (!c.tokenUrl.empty())
      args.insert(args.end(), {"--token-url", c.tokenUrl, "--client-id", "client-1",
                               "--client-secret", "secret-1"});
    const auto run = runHost(args, folder);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, AllOf(HasSubstr(c.reason), Not(HasSubstr("secret"))));
    // The transport's wording varies, so only the shape is checked: a non-empty reason in
    // parentheses.
    if (c.reason.ends_with("(")) {
      EXPECT_THAT(run.err, ContainsRegex(R"(is not a valid URL \([^)]+\))"));
    }
  }
  // Checked once, after every case has run.
  EXPECT_TRUE(backend.requests().empty());
}

// Without bundle information the SDK still registers (with empty identity parts); the host says
// so once.
TEST(HostTest, WarnsOnceWhenNoBundleInformationIsFound) {
  // ZENTAVO_BUNDLE_INFO still names the missing Info.json, so the warning includes that path.
  BackendConfig config;
  config.apiKey = "key-1234";
  config.checks = {"NETWORK_NAME_IS_TUN"};
  TestBackend backend(config);
  HostFolder folder(/*withBundleInfo=*/false);

  const auto run = runHost(baseArgs(backend), folder);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(verdictLines(run.out), ElementsAre(MatchesRegex("action=safe signature=.*")));
  const std::string warning = "zentavo-host: warning: no bundle information found at " +
                              folder.bundleInfo().string() + " (set ZENTAVO_BUNDLE_INFO";
  // After the first warning is found, the search for a second one starts past its end.
  const auto first = run.err.find(warning);
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("no bundle information", first + warning.size()), std::string::npos)
      << run.err;
}

struct UsageCase {
  std::vector<std::string> args;
  int exitCode;
  Matcher<std::string> out;
  Matcher<std::string> err;
};

// The arguments are checked before the SDK starts; --help lists every exit status.
TEST(HostTest, ArgumentsThatCannotBeUsedEndWithTheUsageStatus) {
  // A timeout of 0 fails "above 0". 1e400 overflows a double, so from_chars reports an
  // out-of-range error and the value is refused. --help exits 0, printing to standard output only.
  std::vector<UsageCase> cases{
      {{"--base-url", "http://127.0.0.1:1", "--api-key", "k", "--timeout-s", "0"},
       64,
       Eq(""),
       AllOf(HasSubstr("--timeout-s: must be a number of seconds above 0 and at most 86400"),
             Not(HasSubstr("e+308")))},
      {{"--base-url", "http://127.0.0.1:1", "--api-key", "k", "--timeout-s", "1e400"},
       64,
       Eq(""),
       HasSubstr("--timeout-s: must be a number of seconds")},
      {{"--api-key", "k"}, 64, Eq(""), HasSubstr("--base-url is required")},
      {{"--base-url", "http://127.0.0.1:1", "--api-key", "k", "--no-such-option"},
       64,
       Eq(""),
       HasSubstr("--no-such-option")},
      {{"--help"},
       0,
       AllOf(HasSubstr("Exit status:"), HasSubstr("\n  0   "), HasSubstr("\n  1   "),
             HasSubstr("\n  2   "), HasSubstr("\n  3   "), HasSubstr("\n  64  "),
             HasSubstr("every log line appears twice")),
       Eq("")},
  };
  // Each location text is refused for a different reason. In order: only three numbers; a trailing
  // comma leaving an empty flag; a non-number; nan, which is not finite; a space, which stops
  // from_chars early; a repeated flag; and an unknown flag.
  for (const char* location :
       {"52.5,13.25,12", "52.5,13.25,12,1.5,", "x,13.25,12,1.5", "52.5,13.25,12,nan",
        "52.5 ,13.25,12,1.5", "52.5,13.25,12,1.5,simulated,simulated", "52.5,13.25,12,1.5,fake"})
    cases.push_back({{"--base-url", "http://127.0.0.1:1", "--api-key", "k", "--location", location},
                     64,
                     Eq(""),
                     HasSubstr("--location: must be LAT,LON,ACC,SPEED")});
  // One folder serves every case, since each run ends during argument parsing.
  HostFolder folder;
  for (const auto& c : cases) {
    const auto run = runHost(c.args, folder);
    // The last argument tells the cases apart in a failure message.
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_THAT(run.out, c.out);
    EXPECT_THAT(run.err, c.err);
  }
}

TEST(HostTest, GivesUpWhenNoVerdictComesInTime) {
  TestBackend backend;
  // The register answer is delayed 60 s, far beyond the 0.2 s timeout. No verdict can arrive, so
  // the host reports "0 of 1 verdicts" and status 1.
  backend.script(Route::Register, Answer::json(200, "{}").withDelay(60s));
  HostFolder folder;
  const auto run =
      runHost({"--base-url", backend.baseUrl(), "--api-key", "k", "--timeout-s", "0.2"}, folder);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("0 of 1 verdicts"));
}

}  // namespace
