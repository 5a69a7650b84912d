// zentavo-host: starts the SDK against a back end, asks for one check and prints each verdict
// that reaches the completion, one line each on standard output:
//
//   action=<ActionType case> signature=<ticket>
//   error=<SDKError raw value>
//
// and, for an error, a one-line reason on standard error, drawn from the error value alone.
//
// Texts that come from outside (the ticket, the SDK's refusal message, a file name) are printed
// escaped, by the rule of the SDK's console writers, so that no answer can break a line or forge
// one: a backslash is written "\\"; a line feed, carriage return and tab "\n", "\r" and "\t"; any
// other control character "\xHH" (below 0x20 and 0x7F) or "\u00HH" (U+0080 to U+009F); the
// bidirectional formatting characters (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069), which would let a text reorder what a terminal shows, and the line and paragraph
// separators (U+2028, U+2029) "\uHHHH"; every byte that is not part of well-formed UTF-8 "\xHH".
// All else passes unchanged.
//
// It runs the SDK's main queue on its own main thread. Its exit statuses are in kFooter below,
// which --help prints.
//
// The API key and the client secret may also come from ZENTAVO_API_KEY and ZENTAVO_CLIENT_SECRET,
// which keeps them out of the process list.
//
// --location LAT,LON,ACC,SPEED[,simulated][,accessory] plays the location framework before the
// SDK starts: location services on, authorized when in use, and one fix with those values.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>
#include <zentavo/ZentavoSDK/ZentavoSDK.hpp>

#include "zentavo/base/terminal_text.hpp"

namespace {

namespace sdk = zentavo::sdk;

enum ExitStatus : int {
  kEveryVerdictAnAction = 0,
  kTimedOut = 1,
  kNotStarted = 2,
  kSomeVerdictAnError = 3,
  kUsageError = 64,
};

constexpr const char* kFooter =
    "With --debug, every log line appears twice on standard output, by design: the SDK hands\n"
    "each line to two writers, the console writer and its own, and each of them prints it.\n"
    "\n"
    "Exit status:\n"
    "  0   --count verdicts arrived, each an action\n"
    "  1   fewer than --count verdicts arrived within --timeout-s\n"
    "  2   the SDK refused to start (the reason is on standard error): an empty base URL or\n"
    "      API key, or a base or token URL that cannot work (not http or https, a control\n"
    "      character, or one that libcurl's URL parser refuses), or a base URL with a query\n"
    "      or a fragment\n"
    "  3   --count verdicts arrived and at least one was an error (a reason for each is on\n"
    "      standard error)\n"
    "  64  the arguments could not be used (the reason is on standard error)";

constexpr double kMaxTimeoutSeconds = 86400;

struct Options {
  std::string baseUrl;
  std::string apiKey;
  std::string tokenUrl;
  std::string clientId;
  std::string clientSecret;
  std::optional<std::string> userId;
  std::optional<std::string> location;
  bool debug = false;
  int count = 1;
  double timeoutSeconds = 30;
};

// Outside text by the rule of the SDK's console writers, a backslash written "\\" as well.
std::string escaped(std::string_view text) {
  return zentavo::terminalText(text, zentavo::TerminalEscapes{.backslash = true});
}

std::string lineFor(const sdk::CheckOutcome& outcome) {
  if (!outcome.has_value())
    return "error=" + std::string(sdk::rawValue(outcome.error()));
  return "action=" + std::string(sdk::caseName(outcome->actionType())) +
         " signature=" + escaped(outcome->signature());
}

// What an error verdict most likely means, for the person running this host.
std::string_view reasonFor(sdk::SDKError error) {
  using sdk::SDKError;
  switch (error) {
    case SDKError::notInitialized:
      return "the SDK did not start: the registration failed, on the way to the back end (for "
             "example a refused connection, a host name that does not resolve, or a refused API "
             "key or client secret) or on this machine (for example too many open files); run "
             "with --debug for the reason";
    case SDKError::networkConnection:
      return "the device has no network connection, so the back end was not asked";
    case SDKError::serverError:
      return "the back end reported a fault on its side";
    case SDKError::noActiveApiKey:
      return "the back end refused the API key (no active API key)";
    case SDKError::noRecipeFoundFailure:
      return "the back end has no recipe for this device";
    case SDKError::noChecksAvailableFailure:
      return "the back end has no checks for this device";
    case SDKError::unknownError:
      return "the check failed: the back end answered with an error, or the exchange failed "
             "(refused connection, time-out, unreadable answer, or a shortage on this machine "
             "such as too many open files); run with --debug for the reason";
    case SDKError::unknownApiError:
      return "the back end answered with an error that the SDK does not know";
    case SDKError::emptyCheckConfigurationFailure:
      return "a check came without its configuration";
    case SDKError::cannotNavigateToProcMapsFailure:
      return "the process's memory map could not be read";
    case SDKError::locationPermissionUnknown:
      return "the location permission is unknown";
    case SDKError::locationPermissionNotDetermined:
      return "the location permission has not been asked for";
    case SDKError::locationPermissionDenied:
      return "the location permission was denied";
    case SDKError::locationServicesDisabled:
      return "location services are off";
    case SDKError::locationNotAvailable:
      break;
  }
  return "no location fix is available";
}

// The file that the SDK reads the application's identity from: the one named by
// ZENTAVO_BUNDLE_INFO, else Info.json beside this executable.
std::optional<std::filesystem::path> bundleInfoFile() {
  if (const char* named = std::getenv("ZENTAVO_BUNDLE_INFO"); named != nullptr && *named != '\0')
    return std::filesystem::path(named);
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return std::nullopt;
  return executable.parent_path() / "Info.json";
}

void warnWithoutBundleInfo() {
  const auto file = bundleInfoFile();
  std::error_code error;
  if (file && std::filesystem::is_regular_file(*file, error))
    return;
  std::fprintf(stderr,
               "zentavo-host: warning: no bundle information found%s%s (set ZENTAVO_BUNDLE_INFO "
               "or put Info.json beside zentavo-host); the SDK registers without the "
               "application's identifier and version\n",
               file ? " at " : "", file ? escaped(file->string()).c_str() : "");
}

// --timeout-s: a number of seconds above 0 and at most a day.
std::string checkTimeout(const std::string& text) {
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || !(seconds > 0) ||
      seconds > kMaxTimeoutSeconds)
    return "must be a number of seconds above 0 and at most 86400 (a day), not " + escaped(text);
  return {};
}

// LAT,LON,ACC,SPEED followed by the flags "simulated" and "accessory" in any order, each at most
// once; the four numbers finite. Nothing for any other text.
std::optional<sdk::LocationFix> parseFix(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  if (parts.size() < 4 || parts.size() > 6)
    return std::nullopt;
  double numbers[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    const char* end = parts[i].data() + parts[i].size();
    const auto [last, error] = std::from_chars(parts[i].data(), end, numbers[i]);
    if (parts[i].empty() || error != std::errc{} || last != end || !std::isfinite(numbers[i]))
      return std::nullopt;
  }
  sdk::LocationFix fix{numbers[0], numbers[1], numbers[2], numbers[3], false, false};
  for (std::size_t i = 4; i < parts.size(); ++i) {
    bool* flag = parts[i] == "simulated"   ? &fix.isSimulatedBySoftware
                 : parts[i] == "accessory" ? &fix.isProducedByAccessory
                                           : nullptr;
    if (flag == nullptr || *flag)
      return std::nullopt;
    *flag = true;
  }
  return fix;
}

// --location: what parseFix reads.
std::string checkLocation(const std::string& text) {
  if (parseFix(text))
    return {};
  return "must be LAT,LON,ACC,SPEED (four finite numbers) followed by none, one or both of "
         "simulated and accessory, not " +
         escaped(text);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{
      "Host application of the Zentavo SDK: initialises it, asks for a check and prints "
      "each verdict"};
  app.footer(kFooter);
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
  app.add_option("--location", options.location,
                 "Feed one fix before the check (location services on, authorized when in use)")
      ->check(CLI::Validator(checkLocation, "LAT,LON,ACC,SPEED[,simulated][,accessory]"));
  app.add_flag("--debug", options.debug,
               "Switch the SDK's debug logging on (each line is printed twice, see below)");
  app.add_option("--count", options.count, "Exit after this many verdicts")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  app.add_option("--timeout-s", options.timeoutSeconds,
                 "Give up after this many seconds (above 0, at most 86400)")
      ->capture_default_str()
      ->check(CLI::Validator(checkTimeout, "SECONDS"));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int parserStatus = app.exit(e);  // prints the help, or the reason
    return parserStatus == 0 ? 0 : kUsageError;
  }

  warnWithoutBundleInfo();
  if (options.location) {
    sdk::setLocationServicesEnabled(true);
    sdk::setLocationAuthorizationStatus(sdk::LocationAuthorizationStatus::authorizedWhenInUse);
    sdk::postLocations({*parseFix(*options.location)});
  }

  auto& dovra = sdk::DovraSDK::sharedDovraSDK();
  const auto status =
      dovra.initialize(options.baseUrl, options.apiKey, options.tokenUrl, options.clientId,
                       options.clientSecret, sdk::Params{{"debugLoggingEnabled", options.debug}});
  if (!status.started) {
    std::fprintf(stderr, "zentavo-host: %s\n", escaped(status.message).c_str());
    return kNotStarted;
  }
  if (options.userId)
    dovra.setUserId(*options.userId);

  // The completion runs on this thread, inside runMainQueueFor().
  int lines = 0;
  bool anyError = false;
  dovra.check([&](sdk::CheckOutcome outcome) {
    std::printf("%s\n", lineFor(outcome).c_str());
    std::fflush(stdout);
    if (!outcome.has_value()) {
      anyError = true;
      std::fprintf(stderr, "zentavo-host: %s: %s\n",
                   std::string(sdk::rawValue(outcome.error())).c_str(),
                   std::string(reasonFor(outcome.error())).c_str());
    }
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
    return kTimedOut;
  }
  return anyError ? kSomeVerdictAnError : kEveryVerdictAnAction;
}
