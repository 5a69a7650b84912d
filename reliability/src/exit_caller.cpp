// zentavo-exit-caller BASE_URL TOKEN_URL CLIENT_ID: a host application of the shipped library
// that goes on calling it while the process exits. The API key and the client secret come from
// ZENTAVO_API_KEY and ZENTAVO_CLIENT_SECRET. It starts the SDK with debug logging on, then a
// detached thread that calls check, setUserId and initialize again and again, and returns from
// main once that thread has made a few rounds, so that the thread's calls meet the destruction of
// the process's statics. A static object's destructor calls initialize and check as well. It
// exits with 0 unless the process is brought down on the way.

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <zentavo/ZentavoSDK/ZentavoSDK.hpp>

namespace {

namespace sdk = zentavo::sdk;

std::string argument(int argc, char** argv, int i) {
  return i < argc ? argv[i] : "";
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

struct Arguments {
  std::string baseUrl;
  std::string tokenUrl;
  std::string clientId;
};

// Set by main before anything calls the SDK; never destroyed, as the thread outlives main.
Arguments* const arguments = new Arguments();

sdk::InitializeStatus start() {
  return sdk::DovraSDK::sharedDovraSDK().initialize(
      arguments->baseUrl, environment("ZENTAVO_API_KEY"), arguments->tokenUrl, arguments->clientId,
      environment("ZENTAVO_CLIENT_SECRET"), sdk::Params{{"debugLoggingEnabled", true}});
}

// Its destructor runs during exit, after the statics that the SDK made while main ran.
struct CallsFromAStaticDestructor {
  ~CallsFromAStaticDestructor() {
    start();
    sdk::DovraSDK::sharedDovraSDK().check([](const sdk::CheckOutcome&) {});
  }
} callsFromAStaticDestructor;

}  // namespace

int main(int argc, char** argv) {
  *arguments = {argument(argc, argv, 1), argument(argc, argv, 2), argument(argc, argv, 3)};
  if (!start().started)
    return 2;

  static std::atomic<int> rounds{0};
  std::thread([] {
    auto& dovra = sdk::DovraSDK::sharedDovraSDK();
    for (int i = 0;; ++i) {
      dovra.check([](const sdk::CheckOutcome&) {});
      dovra.setUserId("user-" + std::to_string(i));
      start();
      rounds.fetch_add(1);
      rounds.notify_all();
    }
  }).detach();
  for (int seen = rounds.load(); seen < 3; seen = rounds.load())
    rounds.wait(seen);
  return 0;
}
