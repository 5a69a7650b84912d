/*
 * Renders a DeviceEntity as readable text naming its five fields in the order applicationBundle,
 * brand, model, deviceSeed, timestamp.
 */
#include "zentavo/shared/data/entities/device_entity.hpp"

#include "common/util/text_form.hpp"

namespace zentavo::core {

std::string DeviceEntity::toString() const {
  return detail::TextForm("DeviceEntity")
      .field("applicationBundle", applicationBundle_)
      .field("brand", brand_)
      .field("model", model_)
      .field("deviceSeed", deviceSeed_)
      .field("timestamp", timestamp_)
      .str();
}

}  // namespace zentavo::core
