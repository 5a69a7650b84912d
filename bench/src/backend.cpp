/*
 * Starts the test back end as a separate process and records the base URL it announces on its
 * first output line. The credentials on its command line are those held in access_, so clients
 * built from access() authenticate against it.
 */
#include "backend.hpp"

#include <regex>
#include <stdexcept>

namespace zentavo::bench {

BackendProcess::BackendProcess(const std::vector<std::string>& checkTypes) {
  std::vector<std::string> argv = {ZENTAVO_TEST_BACKEND_PATH, "--host", "127.0.0.1", "--port", "0",
                                   "--quiet", "--api-key", access_.apiKey, "--client-id",
                                   access_.clientId, "--client-secret", access_.clientSecret,
                                   "--action", "SAFE",
                                   // Keep-alive for the whole run, for the SDK and the bare post.
                                   "--keep-alive-requests", "1000000"};
  for (const auto& type : checkTypes) {
    argv.push_back("--check");
    argv.push_back(type);
  }
  process_ = std::make_unique<ChildProcess>(argv);
  // "listening on http://127.0.0.1:<port> (token endpoint ...)"
  const auto line = process_->readLine();
  std::smatch match;
  // Port 0 lets the back end choose its own port, so the URL, port included, must be read back
  // from this line. No line at all, or one without this pattern, aborts construction.
  static const std::regex kListening(R"(listening on (http://[^ ]+))");
  if (!line || !std::regex_search(*line, match, kListening))
    throw std::runtime_error("the test back end did not start: " + line.value_or("(no output)"));
  access_.baseUrl = match[1].str();
}

}  // namespace zentavo::bench
