#pragma once

// zentavo-host (the shipped library) in a child process, against a local back end that knows its
// credentials, with the data folder and bundle information that the test gives it; and what the
// tests look at in that data folder.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/child_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"
#include "zentavo/test-backend/test_backend.hpp"

namespace zentavo::reliability {

// Keychain files in the data folder's "keychain" folder (service and account, each in base64url):
// the device seed ("device-seed" of "com.tandrel.ZentavoSDK") and the access token
// ("accessToken" of "com.tandrel.shared.settings").
inline constexpr char kSeedItem[] = "Y29tLnRhbmRyZWwuWmVudGF2b1NESw.ZGV2aWNlLXNlZWQ.item";
inline constexpr char kTokenItem[] = "Y29tLnRhbmRyZWwuc2hhcmVkLnNldHRpbmdz.YWNjZXNzVG9rZW4.item";
// A seed that the SDK made.
inline constexpr char kUuidPattern[] =
    "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}";

// The bytes of file; empty when it is no regular file (a FIFO would hold up the test) or cannot be
// read.
inline std::string contentOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return {};
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The permission bits of path itself (a link is not followed); 0 when there is nothing.
inline mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Writes bytes to file, in place of what it held.
inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A back end that registers zentavo-host's device and asks for one check.
inline testbackend::BackendConfig hostBackendConfig() {
  testbackend::BackendConfig config;
  config.apiKey = "key-1";
  config.clientId = "client-1";
  config.clientSecret = "secret-1";
  config.checks = {"JAILBREAK_SANDBOX"};
  return config;
}

// Writes the bundle information of zentavo-host to file.
inline void writeHostBundleInfo(const std::filesystem::path& file) {
  std::ofstream(file, std::ios::binary)
      << R"({"CFBundleIdentifier": "com.example.host", )"
      << R"("CFBundleShortVersionString": "1.0", "CFBundleVersion": "7"})";
}

// A temporary folder with zentavo-host's bundle information in it and room for its data folder
// (not made yet); all removed at the end.
struct HostFolders {
  platform::testing::TemporaryDirectory root;
  std::filesystem::path dataFolder = root.path() / "data";
  std::filesystem::path bundleInfo = root.path() / "Info.json";

  HostFolders() { writeHostBundleInfo(bundleInfo); }
};

// The command line of zentavo-host against backend, giving up after timeoutSeconds.
inline std::vector<std::string> hostArguments(const testbackend::TestBackend& backend,
                                              const std::string& timeoutSeconds = "60") {
  return {ZENTAVO_HOST_PATH, "--base-url",       backend.baseUrl(), "--api-key", "key-1",
          "--token-url",     backend.tokenUrl(), "--client-id",     "client-1",  "--client-secret",
          "secret-1",        "--timeout-s",      timeoutSeconds};
}

// The environment that gives zentavo-host dataFolder and bundleInfo.
inline std::vector<std::string> hostEnvironment(const std::filesystem::path& dataFolder,
                                                const std::filesystem::path& bundleInfo) {
  return {"ZENTAVO_DATA_DIR=" + dataFolder.string(), "ZENTAVO_BUNDLE_INFO=" + bundleInfo.string()};
}

// Starts zentavo-host against backend, with dataFolder and bundleInfo, to print one verdict;
// with umask (octal digits), under that umask (set by a shell that then becomes the host).
inline std::unique_ptr<ChildProcess> startHost(const testbackend::TestBackend& backend,
                                               const std::filesystem::path& dataFolder,
                                               const std::filesystem::path& bundleInfo,
                                               const std::vector<std::string>& environment = {},
                                               const char* umask = nullptr) {
  std::vector<std::string> env = hostEnvironment(dataFolder, bundleInfo);
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<std::string> argv = hostArguments(backend);
  if (umask != nullptr)
    argv.insert(argv.begin(),
                {"/bin/sh", "-c", std::string("umask ") + umask + " && exec \"$0\" \"$@\""});
  return std::make_unique<ChildProcess>(std::move(argv), env);
}

// Runs zentavo-host as startHost() does, to its end: whether it printed exactly one verdict, an
// action, and ended with status 0 (a good run, which leaves a data folder as the SDK keeps it).
inline bool runsToAnAction(const testbackend::TestBackend& backend,
                           const std::filesystem::path& dataFolder,
                           const std::filesystem::path& bundleInfo) {
  const auto host = startHost(backend, dataFolder, bundleInfo);
  const std::vector<std::string> lines = host->remainingLines();
  const int status = host->wait();
  return lines.size() == 1 && lines.front().starts_with("action=") && status == 0;
}

// Starts zentavo-host as startHost() does, with --debug (giving up after 30 s) and with its
// standard error on the same pipe: every log line comes with the verdict.
inline std::unique_ptr<ChildProcess> startHostWithDebug(const testbackend::TestBackend& backend,
                                                        const std::filesystem::path& dataFolder,
                                                        const std::filesystem::path& bundleInfo) {
  std::vector<std::string> argv = hostArguments(backend, "30");
  argv.push_back("--debug");
  return std::make_unique<ChildProcess>(std::move(argv), hostEnvironment(dataFolder, bundleInfo),
                                        true);
}

// What a run of zentavo-host printed (standard output, with standard error when asked) and its
// wait status; -1 when it could not be started.
struct HostRun {
  std::vector<std::string> lines;
  int status = -1;
};

// Runs zentavo-host with `argv` and `environment` to its end.
inline HostRun runHostToEnd(std::vector<std::string> argv,
                            const std::vector<std::string>& environment,
                            bool withStandardError = false) {
  ChildProcess host(std::move(argv), environment, withStandardError);
  HostRun run;
  if (!host.started())
    return run;
  run.lines = host.remainingLines();
  run.status = host.wait();
  return run;
}

}  // namespace zentavo::reliability
