/*
 * Implements Device, the description of the handset and app, in several forms. toJson builds the
 * full nested JSON object. toPairs builds a flat list of name and text pairs that leaves out the
 * bundle, advertising IDs and location. toMetadata builds the request headers, and toDeviceEntity
 * builds a record stamped with the current time. empty() builds the all-empty device that
 * isEmpty() compares against, and copy applies per-field overrides.
 */
#include "zentavo/shared/common/models/device.hpp"

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/models/json_numbers.hpp"
#include "common/util/empty.hpp"
#include "common/util/hash_builder.hpp"
#include "common/util/text_form.hpp"
#include "zentavo/network-contract/view/quarv/headers.hpp"
#include "zentavo/shared/common/models/identifiers.hpp"

namespace zentavo::core {
namespace {

// Absent text becomes JSON null, not an empty string, so absent and empty stay distinct in the
// output.
nlohmann::ordered_json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

// The JSON string form of `text` with every quotation mark removed: a reverse solidus doubled,
// a quotation mark reduced to the reverse solidus that escapes it, \b \t \n \f \r for those
// controls, \u00xx (lower-case hex) for the other controls below U+0020, every other byte as is.
std::string pairText(std::string_view text) {
  // Reserves the input length, which is enough when nothing needs escaping; escapes only make the
  // text longer.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      // A quotation mark leaves only its escaping backslash. Input a"b gives a\b, while input a\b
      // gives a\\b, so the two stay distinct.
      case '"':
        out += '\\';
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
          out += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out;
}

// An absent value is written as null; present text goes through pairText.
std::string optionalPairText(const std::optional<std::string>& text) {
  return text ? pairText(*text) : std::string("null");
}

}  // namespace

Device::Device(std::optional<std::string> applicationBundle, std::string deviceSeed,
               std::vector<AID> advertisingId, std::string connectionType,
               std::optional<BaseLocation> location, OS os, std::int32_t batteryLevel,
               std::int32_t cameraCount, std::string mdmID, std::string telephonyCarrier,
               std::optional<std::string> totalRam, std::optional<std::string> buildId,
               std::int32_t cpuCores, std::string cpuType, std::string country,
               std::string language, std::string locale, std::string brand, std::string model)
    : applicationBundle_(std::move(applicationBundle)),
      deviceSeed_(std::move(deviceSeed)),
      advertisingId_(std::move(advertisingId)),
      connectionType_(std::move(connectionType)),
      location_(std::move(location)),
      os_(std::move(os)),
      batteryLevel_(batteryLevel),
      cameraCount_(cameraCount),
      mdmID_(std::move(mdmID)),
      telephonyCarrier_(std::move(telephonyCarrier)),
      totalRam_(std::move(totalRam)),
      buildId_(std::move(buildId)),
      cpuCores_(cpuCores),
      cpuType_(std::move(cpuType)),
      country_(std::move(country)),
      language_(std::move(language)),
      locale_(std::move(locale)),
      brand_(std::move(brand)),
      model_(std::move(model)) {}

// Builds the all-empty device that isEmpty() compares with: core::empty texts and numbers, no
// bundle, location, RAM or build ID, no advertising IDs, and an OS whose services map marks both
// the Google and Huawei services "false".
Device Device::empty() {
  const auto text = [] { return core::empty<std::string>(); };
  const auto number = [] { return core::empty<std::int32_t>(); };
  return Device(std::nullopt, text(), {}, text(), std::nullopt,
                OS(text(), text(),
                   {{std::string(OS::GOOGLE_SERVICES), "false"},
                    {std::string(OS::HUAWEI_SERVICES), "false"}}),
                number(), number(), text(), text(), std::nullopt, std::nullopt, number(), text(),
                text(), text(), text(), text(), text());
}

bool Device::isEmpty() const {
  return *this == empty();
}

Device Device::copy(const Changes& c) const {
  return Device(
      c.applicationBundle.value_or(applicationBundle_), c.deviceSeed.value_or(deviceSeed_),
      c.advertisingId.value_or(advertisingId_), c.connectionType.value_or(connectionType_),
      c.location.value_or(location_), c.os.value_or(os_), c.batteryLevel.value_or(batteryLevel_),
      c.cameraCount.value_or(cameraCount_), c.mdmID.value_or(mdmID_),
      c.telephonyCarrier.value_or(telephonyCarrier_), c.totalRam.value_or(totalRam_),
      c.buildId.value_or(buildId_), c.cpuCores.value_or(cpuCores_), c.cpuType.value_or(cpuType_),
      c.country.value_or(country_), c.language.value_or(language_), c.locale.value_or(locale_),
      c.brand.value_or(brand_), c.model.value_or(model_));
}

std::string Device::toString() const {
  return detail::TextForm("Device")
      .field("applicationBundle", applicationBundle_)
      .field("deviceSeed", deviceSeed_)
      .field("advertisingId", advertisingId_)
      .field("connectionType", connectionType_)
      .field("location", location_)
      .field("os", os_)
      .field("batteryLevel", batteryLevel_)
      .field("cameraCount", cameraCount_)
      .field("mdmID", mdmID_)
      .field("telephonyCarrier", telephonyCarrier_)
      .field("totalRam", totalRam_)
      .field("buildId", buildId_)
      .field("cpuCores", cpuCores_)
      .field("cpuType", cpuType_)
      .field("country", country_)
      .field("language", language_)
      .field("locale", locale_)
      .field("brand", brand_)
      .field("model", model_)
      .str();
}

DeviceEntity Device::toDeviceEntity() const {
  // A device without a bundle cannot become an entity, so this throws std::invalid_argument.
  if (!applicationBundle_) {
    throw std::invalid_argument("No device applicationBundle");
  }
  // The entity is stamped with the wall-clock time of this call, in milliseconds since the epoch,
  // so calls on the same device can give different stamps.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return DeviceEntity(*applicationBundle_, brand_, model_, deviceSeed_, now.count());
}

nlohmann::ordered_json Device::toJson() const {
  // The advertising IDs always appear as an array, empty when there are none, each in AID::toJson
  // form.
  nlohmann::ordered_json advertising = nlohmann::ordered_json::array();
  for (const auto& aid : advertisingId_) {
    advertising.push_back(aid.toJson());
  }
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  // Keys are snake_case and stay in this insertion order, which ordered_json preserves; the
  // battery level appears as battery_lvl.
  json["application_bundle"] = optionalText(applicationBundle_);
  json["device_seed"] = deviceSeed_;
  json["advertising_id"] = std::move(advertising);
  json["connection_type"] = connectionType_;
  // A missing location is written as null; a present one is written through BaseLocation::toJson,
  // which refuses non-finite numbers.
  json["location"] = location_ ? location_->toJson() : nlohmann::ordered_json(nullptr);
  json["os"] = os_.toJson();
  json["battery_lvl"] = batteryLevel_;
  json["camera_count"] = cameraCount_;
  json["mdm_id"] = mdmID_;
  json["telephony_carrier"] = telephonyCarrier_;
  json["total_ram"] = optionalText(totalRam_);
  json["build_id"] = optionalText(buildId_);
  json["cpu_cores"] = cpuCores_;
  json["cpu_type"] = cpuType_;
  json["country"] = country_;
  json["language"] = language_;
  json["locale"] = locale_;
  json["brand"] = brand_;
  json["model"] = model_;
  return json;
}

std::vector<std::pair<std::string, std::string>> Device::toPairs() const {
  // The JSON form refuses a non-finite number, also in the location that the pairs leave out.
  if (location_) {
    // requireFinite gets the same field names that BaseLocation::toJson passes to jsonNumber.
    detail::requireFinite(location_->latitude(), "latitude");
    detail::requireFinite(location_->longitude(), "longitude");
    detail::requireFinite(location_->accuracy(), "accuracy");
    detail::requireFinite(location_->speed(), "speed");
  }
  // Numbers go through std::to_string and text through pairText, so no value carries surrounding
  // quotes: model A"1 becomes A\1.
  std::vector<std::pair<std::string, std::string>> pairs{
      {"device_seed", pairText(deviceSeed_)},
      {"connection_type", pairText(connectionType_)},
      {"battery_lvl", std::to_string(batteryLevel_)},
      {"camera_count", std::to_string(cameraCount_)},
      {"mdm_id", pairText(mdmID_)},
      {"telephony_carrier", pairText(telephonyCarrier_)},
      {"total_ram", optionalPairText(totalRam_)},
      {"build_id", optionalPairText(buildId_)},
      {"cpu_cores", std::to_string(cpuCores_)},
      {"cpu_type", pairText(cpuType_)},
      {"country", pairText(country_)},
      {"language", pairText(language_)},
      {"locale", pairText(locale_)},
      {"brand", pairText(brand_)},
      {"model", pairText(model_)},
  };
  // The OS pairs come last, after the fifteen device fields, in the order OS::toPair gives them.
  for (auto& pair : os_.toPair()) {
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

std::vector<std::pair<std::string, std::string>> Device::toMetadata(
    const Identifiers& identifiers) const {
  std::vector<std::pair<std::string, std::string>> headers;
  // Each header is added only when its value exists, in the order location, device ID, user ID. A
  // device with no location and no bundle, and an empty user ID, gives an empty list.
  if (location_) {
    // The location header here always ends in FOR:true.
    headers.emplace_back(client::headerName(client::Headers::DEVICE_LAST_LOCATION),
                         location_->toMetadata(true));
  }
  if (applicationBundle_) {
    // The device ID header carries the application bundle, not the device seed.
    headers.emplace_back(client::headerName(client::Headers::DEVICE_ID), *applicationBundle_);
  }
  if (!identifiers.userId().empty()) {
    headers.emplace_back(client::headerName(client::Headers::USER_ID), identifiers.userId());
  }
  return headers;
}

}  // namespace zentavo::core

std::size_t std::hash<zentavo::core::Device>::operator()(
    const zentavo::core::Device& device) const noexcept {
  // Hashes all nineteen fields in constructor order. A field added to Device stays out of the hash
  // until it is added here.
  return zentavo::core::detail::HashBuilder()
      .add(device.applicationBundle())
      .add(device.deviceSeed())
      .add(device.advertisingId())
      .add(device.connectionType())
      .add(device.location())
      .add(device.os())
      .add(device.batteryLevel())
      .add(device.cameraCount())
      .add(device.mdmID())
      .add(device.telephonyCarrier())
      .add(device.totalRam())
      .add(device.buildId())
      .add(device.cpuCores())
      .add(device.cpuType())
      .add(device.country())
      .add(device.language())
      .add(device.locale())
      .add(device.brand())
      .add(device.model())
      .value();
}
