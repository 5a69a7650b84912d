// Starts that stop on something the process or the back end gives the SDK, met by a host
// application (zentavo-host --debug, on the shipped library, in a child process): each stopped
// start says why in an ERROR line that names what failed, with the system's or the decoder's
// reason, and the host's check is answered without a crash.

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;
using testbackend::Answer;
using testbackend::Route;
using testbackend::TestBackend;

struct StopCase {
  const char* name;
  // Sets up the back end and the data folder (not made yet) before the host starts.
  std::function<void(TestBackend& backend, const fs::path& dataFolder)> arrange;
  // A shell command run before the host, in its shell (a resource limit); empty: none.
  const char* limit;
  // The data folder is made and left read-only; a root test runs the host as nobody, since root
  // may write a read-only folder.
  bool readOnlyDataFolder;
  // Pieces of the ERROR line that says why (each must be in the same line).
  std::vector<std::string> errorLine;
  // The process's own limits leave no room for a sanitizer's runtime.
  bool unfitForSanitizers = false;
};

void PrintTo(const StopCase& stop, std::ostream* out) {
  *out << stop.name;
}

const StopCase kStopCases[] = {
    // Too few descriptors to look at the network interfaces: the registration is never sent.
    {"EightDescriptors",
     [](TestBackend&, const fs::path&) {},
     "ulimit -n 8",
     false,
     {"Cannot tell whether a network connection is available: cannot read the network "
      "interfaces: Too many open files"},
     true},
    // The token is granted but cannot be kept: the folder and the system's reason are named.
    // What fails first is the entry written before the token, which binds it to its back end.
    {"UnwritableDataFolderWithOAuth",
     [](TestBackend&, const fs::path&) {},
     nullptr,
     true,
     {"Cannot store \"accessTokenBinding\": ioFailure (", "/data/keychain: Permission denied)"}},
    // A minimum OS version that is no whole number: the member and the decoder's reason.
    {"RegistrationAnswerCannotBeDecoded",
     [](TestBackend& backend, const fs::path&) {
       backend.script(
           Route::Register,
           Answer::json(200, R"({"application_bundle": "device-1", "checks": [)"
                             R"({"check_type": "JAILBREAK_SANDBOX", "configuration": {},)"
                             R"( "os_version": {"min_version": 5.5, "max_version": null}}],)"
                             R"( "configuration": {}})"));
     },
     nullptr,
     false,
     {"Registration failed: ", "\"min_version\" must be a 32-bit integer"}},
};

class StoppedStartCausesTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedStartCausesTest, TheStopIsLoggedAtErrorWithItsReason) {
  const StopCase& stop = GetParam();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  if (stop.unfitForSanitizers)
    GTEST_SKIP() << "a sanitizer's runtime needs more than the limit leaves";
#endif
  platform::testing::TemporaryDirectory root;
  const fs::path dataFolder = root.path() / "data";
  const fs::path bundleInfo = root.path() / "Info.json";
  writeHostBundleInfo(bundleInfo);
  TestBackend backend(hostBackendConfig());
  stop.arrange(backend, dataFolder);

  std::vector<std::string> argv = hostArguments(backend, "30");
  argv.push_back("--debug");
  if (stop.limit != nullptr)
    argv.insert(argv.begin(),
                {"/bin/sh", "-c", std::string(stop.limit) + " && exec \"$0\" \"$@\""});
  if (stop.readOnlyDataFolder) {
    fs::create_directories(dataFolder);
    fs::permissions(dataFolder, fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    if (::geteuid() == 0) {
      // nobody reaches the bundle information and the read-only data folder, and no more.
      fs::permissions(root.path(), fs::perms::others_read | fs::perms::others_exec,
                      fs::perm_options::add);
      fs::permissions(bundleInfo, fs::perms::others_read, fs::perm_options::add);
      argv.insert(argv.begin(),
                  {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
  }
  ChildProcess host(argv, hostEnvironment(dataFolder, bundleInfo), /*withStandardError=*/true);
  ASSERT_TRUE(host.started()) << "cannot start " << ZENTAVO_HOST_PATH;
  const std::vector<std::string> lines = host.remainingLines();
  const int status = host.wait();
  ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;

  std::vector<::testing::Matcher<const std::string&>> pieces{::testing::StartsWith("[ERROR]: ")};
  for (const auto& piece : stop.errorLine)
    pieces.push_back(::testing::HasSubstr(piece));
  EXPECT_THAT(lines, ::testing::Contains(::testing::AllOfArray(pieces)));
}

INSTANTIATE_TEST_SUITE_P(Causes, StoppedStartCausesTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
