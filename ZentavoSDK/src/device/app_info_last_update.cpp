// The stored form of AppInfo::LastUpdate ("LastUpdateKey"). It stands apart from the rest of
// AppInfo so that the record's reader builds on its own, without the platform, for its fuzz target.

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "device/app_info.hpp"

namespace zentavo::sdk {
namespace {

using Json = nlohmann::json;
using Data = platform::UserDefaults::Data;

}  // namespace

std::optional<Data> AppInfo::LastUpdate::encode() const {
  Json object = {{"timestamp", timestamp}, {"version", version}, {"build", build}};
  try {
    const std::string text = object.dump();
    return Data(text.begin(), text.end());
  } catch (const Json::type_error&) {
    return std::nullopt;
  }
}

std::optional<AppInfo::LastUpdate> AppInfo::LastUpdate::decode(const Data& data) {
  const Json object = Json::parse(data.begin(), data.end(), nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) {
    return std::nullopt;
  }
  const auto timestamp = object.find("timestamp");
  const auto version = object.find("version");
  const auto build = object.find("build");
  if (timestamp == object.end() || !timestamp->is_number_integer() || version == object.end() ||
      !version->is_string() || build == object.end() || !build->is_string()) {
    return std::nullopt;
  }
  if (timestamp->is_number_unsigned() &&
      timestamp->get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::nullopt;
  }
  return LastUpdate{timestamp->get<std::int64_t>(), version->get<std::string>(),
                    build->get<std::string>()};
}

}  // namespace zentavo::sdk
