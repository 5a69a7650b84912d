// zentavo-host: starts the SDK against a back end, asks for one check and prints each verdict
// that reaches the completion, one line each:
//
//   action=<ActionType case> signature=<ticket>
//   error=<SDKError raw value>
//
// It runs the SDK's main queue on its own main thread, and exits 0 after --count lines, 1 when
// --timeout-s passes first, 2 when the SDK refuses to start (with the reason on stderr).
//
// The API key and the client secret may also come from ZENTAVO_API_KEY and ZENTAVO_CLIENT_SECRET,
// which keeps them out of the process list.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>
#include <zentavo/ZentavoSDK/ZentavoSDK.hpp>

namespace {

namespace sdk = zentavo::sdk;

struct Options {
  std::string baseUrl;
  std::string apiKey;
  std::string tokenUrl;
  std::string clientId;
  std::string clientSecret;
  std::optional<std::string> userId;
  bool debug = false;
  int count = 1;
  double timeoutSeconds = 30;
};

std::string lineFor(const sdk::CheckOutcome& outcome) {
  if (!outcome.has_value())
    return "error=" + std::string(sdk::rawValue(outcome.error()));
  return "action=" + std::string(sdk::caseName(outcome->actionType())) +
         " signature=" + outcome->signature();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{
      "Host application of the Zentavo SDK: initialises it, asks for a check and prints "
      "each verdict"};
  app.add_option("--base-url", options.baseUrl, "Base URL of the back end")->required();
  app.add_option("--api-key", options.apiKey, "API key")->required()->envname("ZENTAVO_API_KEY");
  auto* tokenUrl = app.add_option("--token-url", options.tokenUrl, "OAuth2 token endpoint");
  auto* clientId = app.add_option("--client-id", options.clientId, "OAuth2 client id");
  auto* clientSecret =
      app.add_option("--client-secret", options.clientSecret, "OAuth2 client secret")
          ->envname("ZENTAVO_CLIENT_SECRET");
  tokenUrl->needs(clientId, clientSecret);
  clientId->needs(tokenUrl, clientSecret);
  clientSecret->needs(tokenUrl, clientId);
  app.add_option("--user-id", options.userId, "Identifier of the application's user");
  app.add_flag("--debug", options.debug, "Switch the SDK's debug logging on");
  app.add_option("--count", options.count, "Exit after this many verdicts")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  app.add_option("--timeout-s", options.timeoutSeconds, "Give up after this many seconds")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  CLI11_PARSE(app, argc, argv);

  auto& dovra = sdk::DovraSDK::sharedDovraSDK();
  const auto status =
      dovra.initialize(options.baseUrl, options.apiKey, options.tokenUrl, options.clientId,
                       options.clientSecret, sdk::Params{{"debugLoggingEnabled", options.debug}});
  if (!status.started) {
    std::fprintf(stderr, "zentavo-host: %s\n", status.message.c_str());
    return 2;
  }
  if (options.userId)
    dovra.setUserId(*options.userId);

  // The completion runs on this thread, inside runMainQueueFor().
  int lines = 0;
  dovra.check([&lines, &options](sdk::CheckOutcome outcome) {
    std::printf("%s\n", lineFor(outcome).c_str());
    std::fflush(stdout);
    if (++lines >= options.count)
      sdk::stopMainQueue();
  });

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(options.timeoutSeconds));
  while (lines < options.count && Clock::now() < deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    sdk::runMainQueueFor(std::max(left, std::chrono::milliseconds(1)));
  }
  if (lines < options.count) {
    std::fprintf(stderr, "zentavo-host: %d of %d verdicts within %g s\n", lines, options.count,
                 options.timeoutSeconds);
    return 1;
  }
  return 0;
}
