// Uses the installed public API: prints the version text and the answer of a check made before
// initialize().
#include <zentavo/ZentavoSDK/ZentavoSDK.hpp>

#include <cstdio>
#include <string>

int main() {
  std::printf("%s", reinterpret_cast<const char*>(ZentavoSDKVersionString));
  zentavo::sdk::DovraSDK::sharedDovraSDK().check([](zentavo::sdk::CheckOutcome outcome) {
    if (!outcome.has_value())
      std::printf("error=%s\n", std::string(zentavo::sdk::rawValue(outcome.error())).c_str());
  });
  return 0;
}
