/*
 * Formats a Device as text with TextForm: the type name followed by applicationBundle, brand,
 * model, deviceSeed and timestamp, in that order.
 */
#include "zentavo/shared/db/device.hpp"

#include "common/util/text_form.hpp"

namespace zentavo::core::db {

std::string Device::toString() const {
  return zentavo::core::detail::TextForm("Device")
      .field("applicationBundle", applicationBundle)
      .field("brand", brand)
      .field("model", model)
      .field("deviceSeed", deviceSeed)
      .field("timestamp", timestamp)
      .str();
}

}  // namespace zentavo::core::db
