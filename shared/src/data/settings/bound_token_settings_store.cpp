#include "data/settings/bound_token_settings_store.hpp"

#include <string>
#include <utility>

#include "common/util/digest.hpp"

namespace zentavo::core {
namespace {

// The text's length, then the text: a sequence of these reads back one way only.
std::string lengthAndText(std::string_view text) {
  return std::to_string(text.size()) + ":" + std::string(text);
}

}  // namespace

BoundTokenSettingsStore::BoundTokenSettingsStore(std::shared_ptr<client::SettingsStore> store,
                                                 std::string configuration)
    : store_(std::move(store)), configuration_(std::move(configuration)) {}

std::string BoundTokenSettingsStore::configurationOf(std::string_view baseUrl,
                                                     std::string_view tokenUrl,
                                                     std::string_view clientId) {
  return lengthAndText(baseUrl) + lengthAndText(tokenUrl) + lengthAndText(clientId);
}

std::string BoundTokenSettingsStore::bindingOf(const std::string& token) const {
  return blake2b512Hex(configuration_ + lengthAndText(token));
}

std::optional<std::string> BoundTokenSettingsStore::getString(const std::string& key) {
  if (key != kTokenKey)
    return store_->getString(key);
  std::optional<std::string> token = store_->getString(key);
  if (!token)
    return std::nullopt;
  const std::string binding = bindingOf(*token);
  std::optional<std::string> stored = store_->getString(std::string(kBindingKey));
  if (!stored) {
    // Stored before tokens were bound: it serves the configuration that uses it first. It is
    // handed out only once its binding reads back, which a replaced start cannot write.
    store_->putString(std::string(kBindingKey), binding);
    stored = store_->getString(std::string(kBindingKey));
  } else if (*stored != binding) {
    // Another configuration's token, or one whose binding was never completed.
    store_->remove(key);
    return std::nullopt;
  }
  if (stored != binding)
    return std::nullopt;
  return token;
}

void BoundTokenSettingsStore::putString(const std::string& key, const std::string& value) {
  if (key == kTokenKey)
    store_->putString(std::string(kBindingKey), bindingOf(value));
  store_->putString(key, value);
}

void BoundTokenSettingsStore::remove(const std::string& key) {
  store_->remove(key);
}

}  // namespace zentavo::core
