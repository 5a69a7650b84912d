// zentavo-test-backend: serves the client's protocol on 127.0.0.1 until interrupted.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>

#include <CLI/CLI.hpp>

#include "zentavo/test-backend/test_backend.hpp"

int main(int argc, char** argv) {
  zentavo::testbackend::BackendConfig config;
  // These defaults differ from BackendConfig's: a fixed port and per-request printing.
  config.port = 8080;
  config.verbose = true;

  CLI::App app{"Local back end for the Zentavo SDK: device registration, check submission, tokens"};
  app.add_option("--host", config.host, "Address to listen on")->capture_default_str();
  app.add_option("--port", config.port, "Port to listen on (0 picks a free one)")
      ->capture_default_str();
  app.add_option("--api-key", config.apiKey, "API key the calls must carry (empty: any)");
  app.add_option("--client-id", config.clientId,
                 "Client id the token endpoint accepts; when set, calls need a bearer token");
  app.add_option("--client-secret", config.clientSecret,
                 "Client secret the token endpoint accepts");
  app.add_option("--challenge", config.challenge,
                 "WWW-Authenticate value of 401 answers (empty: none)");
  app.add_option("--check", config.checks, "Check type asked for at registration (repeatable)");
  app.add_option("--action", config.action, "Action answered to check submissions")
      ->capture_default_str();
  app.add_option("--device-id", config.deviceId, "Device identifier answered at registration")
      ->capture_default_str();
  app.add_option("--keep-alive-requests", config.keepAliveRequests,
                 "Requests served over one connection before it is closed")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  // Parsed separately and applied after parsing, so --quiet overrides the verbose default.
  bool quiet = false;
  app.add_flag("--quiet", quiet, "Do not print a line per request");
  zentavo::testbackend::ChaosConfig chaos;
  // The option pointer records whether a seed was given; the random mode is on only then.
  auto* seed = app.add_option("--chaos-seed", chaos.seed,
                              "Answer at random with faults, drawn from this seed");
  // Read as plain milliseconds and converted after parsing, since the option binds a number.
  long long delayMs = chaos.delay.count();
  // needs(seed) makes the parse fail when a rate or delay comes without --chaos-seed.
  app.add_option("--chaos-rate", chaos.faultRate, "Share of requests that draw a fault (0 to 1)")
      ->check(CLI::Range(0.0, 1.0))
      ->needs(seed)
      ->capture_default_str();
  app.add_option("--chaos-delay-ms", delayMs, "How long a delayed answer is held, in ms")
      ->check(CLI::NonNegativeNumber)
      ->needs(seed)
      ->capture_default_str();
  // Returns from main on a parse error or after printing help.
  CLI11_PARSE(app, argc, argv);
  config.verbose = !quiet;
  // Without a seed, config.chaos stays empty and every request gets the protocol's answer.
  if (*seed) {
    chaos.delay = std::chrono::milliseconds(delayMs);
    config.chaos = chaos;
  }

  // Block the stop signals before any thread starts, then wait for one here.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Threads started later inherit this mask, so SIGINT and SIGTERM reach only the sigwait below
  // instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    zentavo::testbackend::TestBackend backend(config);
    std::printf("listening on %s (token endpoint %s)\n", backend.baseUrl().c_str(),
                backend.tokenUrl().c_str());
    std::fflush(stdout);
    int received = 0;
    // Blocks until one of the two signals arrives; which one is not used.
    sigwait(&signals, &received);
    // Stops serving before the backend goes out of scope.
    backend.stop();
  } catch (const std::exception& e) {
    // Errors from the constructor, such as a failed bind, end the program with status 1.
    std::fprintf(stderr, "zentavo-test-backend: %s\n", e.what());
    return 1;
  }
  return 0;
}
