#include "zentavo/network-contract/backend/client/http/bearer_auth.hpp"

#include <string_view>

namespace zentavo::client {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

bool isBearer(std::string_view scheme) {
  return sameHeaderName(scheme, "Bearer");
}

// Whether a "WWW-Authenticate" value holds a challenge of the Bearer scheme. A value is a list of
// challenges separated by commas, each a scheme name followed by parameters ("name=value",
// values possibly quoted) that are separated by commas too; a scheme name is an element whose
// first word is not followed by "=".
bool offersBearer(std::string_view value, bool& anyChallenge) {
  size_t pos = 0;
  while (pos < value.size()) {
    // One comma-separated element, quotes respected.
    size_t end = pos;
    bool quoted = false;
    for (; end < value.size(); ++end) {
      char c = value[end];
      if (quoted && c == '\\') {
        ++end;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        break;
      }
    }
    std::string_view element = value.substr(pos, std::min(end, value.size()) - pos);
    pos = end + 1;
    while (!element.empty() && isSpace(element.front()))
      element.remove_prefix(1);
    size_t word = 0;
    while (word < element.size() && !isSpace(element[word]) && element[word] != '=')
      ++word;
    if (word == 0)
      continue;
    size_t next = word;
    while (next < element.size() && isSpace(element[next]))
      ++next;
    if (next < element.size() && element[next] == '=')
      continue;  // a parameter of the current challenge
    anyChallenge = true;
    if (isBearer(element.substr(0, word)))
      return true;
  }
  return false;
}

}  // namespace

BearerAuth::BearerAuth(TokenOperation loadTokens, TokenOperation refreshTokens)
    : loadTokens_(std::move(loadTokens)), refreshTokens_(std::move(refreshTokens)) {}

void BearerAuth::joinOrRun(std::unique_lock<std::mutex>& lock, std::shared_ptr<Flight>& slot,
                           const TokenOperation& operation, bool isRefresh) {
  if (std::shared_ptr<Flight> flight = slot) {
    flightEnded_.wait(lock, [&] { return flight->done; });
    if (flight->error)
      std::rethrow_exception(flight->error);
    return;
  }
  auto flight = std::make_shared<Flight>();
  slot = flight;
  lock.unlock();
  try {
    flight->outcome = operation();
  } catch (...) {
    flight->error = std::current_exception();
  }
  lock.lock();
  flight->done = true;
  slot.reset();
  if (!flight->error) {
    tokens_ = flight->outcome;
    if (isRefresh)
      ++generation_;
    else
      loaded_ = true;
  }
  flightEnded_.notify_all();
  if (flight->error)
    std::rethrow_exception(flight->error);
}

BearerAuth::Held BearerAuth::current() {
  std::unique_lock lock(mutex_);
  if (!loaded_)
    joinOrRun(lock, loading_, loadTokens_, false);
  return Held{tokens_, generation_};
}

std::optional<BearerTokens> BearerAuth::renewAfterRefusal(std::uint64_t generation) {
  std::unique_lock lock(mutex_);
  // A refresh in flight is joined whatever generation the request carried: its outcome is the
  // token to send next.
  if (refreshing_ || generation == generation_)
    joinOrRun(lock, refreshing_, refreshTokens_, true);
  return tokens_;
}

void BearerAuth::authorize(HttpRequest& request, const std::optional<BearerTokens>& tokens) {
  removeHeader(request.headers, "Authorization");
  if (tokens)
    request.headers.emplace_back("Authorization", "Bearer " + tokens->accessToken);
}

bool BearerAuth::handles(const HttpResponse& response) {
  if (response.status != 401)
    return false;
  bool anyChallenge = false;
  for (const auto& value : headerValues(response.headers, "WWW-Authenticate"))
    if (offersBearer(value, anyChallenge))
      return true;
  return !anyChallenge;
}

}  // namespace zentavo::client
