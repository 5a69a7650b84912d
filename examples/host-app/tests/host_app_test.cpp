// zentavo-host end to end: the shipped library in a child process, against the local back end
// over HTTP on a free loopback port, with its own data folder and bundle information.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "zentavo/test-backend/test_backend.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using zentavo::testbackend::Answer;
using zentavo::testbackend::BackendConfig;
using zentavo::testbackend::Route;
using zentavo::testbackend::TestBackend;

struct HostRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A temporary folder with the host's data folder and its bundle information.
class HostFolder {
 public:
  HostFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentavo-host-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
    std::ofstream(root_ / "Info.json")
        << R"({"CFBundleIdentifier": "com.example.host", "CFBundleShortVersionString": "1.0",)"
        << R"( "CFBundleVersion": "7"})";
  }
  ~HostFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::filesystem::path dataDir() const { return root_ / "data"; }
  std::filesystem::path bundleInfo() const { return root_ / "Info.json"; }

 private:
  std::filesystem::path root_;
};

// Runs zentavo-host with `args` to its end, with both output streams captured.
HostRun runHost(const std::vector<std::string>& args, const HostFolder& folder) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (!text.starts_with("ZENTAVO_"))
      env.emplace_back(text);
  }
  env.push_back("ZENTAVO_DATA_DIR=" + folder.dataDir().string());
  env.push_back("ZENTAVO_BUNDLE_INFO=" + folder.bundleInfo().string());

  std::vector<std::string> argvText{ZENTAVO_HOST_PATH};
  argvText.insert(argvText.end(), args.begin(), args.end());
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
  if (pipe2(out.data(), O_CLOEXEC) != 0 || pipe2(err.data(), O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (spawned != 0)
    throw std::runtime_error("cannot start zentavo-host");

  HostRun run;
  std::array<pollfd, 2> fds{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
  std::array<std::string*, 2> sinks{&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0)
      continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      char buffer[4096];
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
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// The verdict lines among what zentavo-host printed (debug logging may print more).
std::vector<std::string> verdictLines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = out.substr(start, end - start);
    if (line.starts_with("action=") || line.starts_with("error="))
      lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> baseArgs(const TestBackend& backend) {
  return {"--base-url", backend.baseUrl(), "--api-key", "key-1234", "--timeout-s", "60"};
}

struct VerdictCase {
  const char* name;
  std::function<void(TestBackend&)> script;
  const char* line;  // the pattern of the one line printed
};

void PrintTo(const VerdictCase& c, std::ostream* out) {
  *out << c.name;
}

class HostVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(HostVerdictTest, PrintsTheVerdictThatReachesTheCompletion) {
  BackendConfig config;
  config.apiKey = "key-1234";
  config.checks = {"NETWORK_NAME_IS_TUN", "JAILBREAK_DYLD_SUSPICIOUS_LIBRARIES"};
  config.action = "BLOCK";
  TestBackend backend(config);
  GetParam().script(backend);
  HostFolder folder;

  const auto run = runHost(baseArgs(backend), folder);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, MatchesRegex(std::string(GetParam().line) + "\n"));
  ASSERT_GE(backend.count(Route::Register), 1u);
  EXPECT_EQ(backend.requests(Route::Register)[0].target.rfind("/device/com.example.host/1.0/", 0),
            0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HostVerdictTest,
    ::testing::Values(VerdictCase{"Accepted", [](TestBackend&) {},
                                  "action=block signature=ticket-[0-9]+"},
                      VerdictCase{"ForbiddenUserAtCheck",
                                  [](TestBackend& backend) {
                                    backend.script(Route::Check, Answer::forbiddenUser());
                                  },
                                  "error=noActiveApiKey"},
                      VerdictCase{"FailedRegistration",
                                  [](TestBackend& backend) {
                                    backend.script(Route::Register,
                                                   Answer::error(500, "internal", "down"));
                                  },
                                  "error=notInitialized"}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST(HostTest, ARefusedStartEndsAtOnceWithTheReason) {
  HostFolder folder;
  const auto run = runHost({"--base-url", "", "--api-key", "k"}, folder);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("BaseUrl must be provided"));
}

TEST(HostTest, GivesUpWhenNoVerdictComesInTime) {
  TestBackend backend;
  backend.script(Route::Register, Answer::json(200, "{}").withDelay(60s));
  HostFolder folder;
  const auto run =
      runHost({"--base-url", backend.baseUrl(), "--api-key", "k", "--timeout-s", "0.2"}, folder);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("0 of 1 verdicts"));
}

}  // namespace
