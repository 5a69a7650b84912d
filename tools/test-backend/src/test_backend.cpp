/*
 * An HTTP back end for tests that answers OAuth token requests and device register and check
 * requests, and records each request with its raw head. Every request goes through handle: it is
 * recorded, may be held until enough requests on its route arrive, and is then answered from the
 * route's scripted queue, else from a chaos draw, else from protocolAnswer. writeAnswer then turns
 * the chosen Answer into httplib framing. All shared state sits in Impl under one mutex, and one
 * condition variable wakes holders, waitForRequests callers and delays when anything changes or
 * stop begins.
 */
#include "zentavo/test-backend/test_backend.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "recording_server.hpp"
#include "zentavo/test-backend/chaos.hpp"

namespace zentavo::testbackend {
namespace {

constexpr const char* kTokenPath = "/oauth/token";

// Returns -1 for a character that is not a hex digit, which makes formDecode keep a bad escape as
// literal text.
int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Decodes '+' to a space and a valid %XX to its byte; for example "a%41+b" becomes "aA b", while
// "%G1" or a trailing "%4" stays unchanged.
std::string formDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Splits on '&' and at each pair's first '='. Empty pairs are skipped, a key without '=' maps to
// "", and emplace keeps the first of duplicate keys, so "a=1&&a=2&b" gives {a: "1", b: ""}.
std::map<std::string, std::string> parseForm(std::string_view body) {
  std::map<std::string, std::string> form;
  size_t pos = 0;
  // The `<=` also handles the segment after the last '&', even when it is empty; pos then moves
  // past the end and stops the loop.
  while (pos <= body.size()) {
    size_t end = body.find('&', pos);
    if (end == std::string_view::npos)
      end = body.size();
    auto pair = body.substr(pos, end - pos);
    auto eq = pair.find('=');
    if (!pair.empty())
      form.emplace(formDecode(pair.substr(0, eq)),
                   eq == std::string_view::npos ? "" : formDecode(pair.substr(eq + 1)));
    pos = end + 1;
  }
  return form;
}

// ".../device/<package>/<version>/register" or ".../check" (package and version may be empty).
Route routeOf(const std::string& target) {
  std::string_view path(target);
  // The query string is dropped before any comparison, so "/oauth/token?x=1" is still the token
  // route.
  path = path.substr(0, path.find('?'));
  if (path == kTokenPath)
    return Route::Token;
  // Drops the last path segment; returns false when no slash is left to cut at.
  auto cutLast = [](std::string_view& text) {
    size_t slash = text.rfind('/');
    if (slash == std::string_view::npos)
      return false;
    text = text.substr(0, slash);
    return true;
  };
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos)
    return Route::Other;
  std::string_view endpoint = path.substr(slash + 1);
  std::string_view rest = path.substr(0, slash);
  // The two cuts remove the version and package segments. For example "/api/device/pkg/1.0/check"
  // leaves rest "/api/device"; with both empty, "/device///register" also leaves "/device".
  if ((endpoint != "register" && endpoint != "check") || !cutLast(rest) || !cutLast(rest))
    return Route::Other;
  constexpr std::string_view kDevice = "/device";
  // The remainder must end in the whole segment "/device" after any prefix; "/v2/device" passes,
  // "/mydevice" does not.
  if (rest.size() < kDevice.size() || rest.substr(rest.size() - kDevice.size()) != kDevice)
    return Route::Other;
  return endpoint == "register" ? Route::Register : Route::Check;
}

const char* routeName(Route route) {
  switch (route) {
    case Route::Register:
      return "register";
    case Route::Check:
      return "check";
    case Route::Token:
      return "token";
    case Route::Other:
      break;
  }
  return "other";
}

// Status and headers are set for every framing. The body lives in a shared_ptr so that
// content-provider lambdas, which run after this returns, keep it alive.
void writeAnswer(const Answer& answer, httplib::Response& res, const RecordingServer& server) {
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers)
    res.headers.emplace(name, value);
  auto body = std::make_shared<const std::string>(answer.body);
  switch (answer.framing) {
    case Framing::ContentLength:
      // An empty body sets no content, so only status and headers go out.
      if (!body->empty())
        res.set_content(*body, answer.contentType);
      break;
    case Framing::Chunked:
      // The first call writes the whole body; once the offset has reached its size, the next call
      // ends the chunked stream.
      res.set_chunked_content_provider(answer.contentType,
                                       [body](size_t offset, httplib::DataSink& sink) {
                                         if (offset < body->size())
                                           sink.write(body->data() + offset, body->size() - offset);
                                         else
                                           sink.done();
                                         return true;
                                       });
      break;
    // Reset and Raw answers only flag the current connection; the server then sends no part of
    // `res`.
    case Framing::Reset:
      RecordingServer::resetCurrentConnection();
      break;
    case Framing::Raw:
      RecordingServer::answerCurrentRequestRaw(*body);
      break;
    case Framing::Endless:
      // Sends the whole body again on every call, so an empty body ends the stream at once.
      res.set_chunked_content_provider(
          answer.contentType, [body, &server](size_t, httplib::DataSink& sink) {
            // Ends when a write fails (the client went away) or the back end stops.
            return !body->empty() && !server.halted() && sink.write(body->data(), body->size());
          });
      break;
    case Framing::Truncated:
      // Declares the full length but writes only the first half. For a 10-byte body, 5 bytes are
      // written from offset 0 and the call at offset 5 fails; a 1-byte body sends nothing.
      res.set_content_provider(
          body->size(), answer.contentType, [body](size_t offset, size_t, httplib::DataSink& sink) {
            size_t half = body->size() / 2;
            if (offset >= half)
              return false;  // closes the connection short of the declared length
            sink.write(body->data() + offset, half - offset);
            return true;
          });
      break;
  }
}

// Bodies that no JSON reader accepts, lenient or not.
constexpr std::string_view kMalformedBodies[] = {
    R"({"action": "SAFE",, "ticket": })",
    "<html><body><h1>502 Bad Gateway</h1></body></html>",
    R"({"application_bundle" "x" "checks" [}})",
    "\x01\x02\xff\xfe",
    R"(]{"access_token": "t"})",
};

// The low bits pick one of the four statuses; for example bits 6 gives 6 % 4 = 2, which is 502.
int serverErrorStatus(std::uint64_t bits) {
  constexpr int kStatuses[] = {500, 502, 503, 504};
  return kStatuses[bits % std::size(kStatuses)];
}

// target is the number of requests to gather (0 means no hold), and arrived counts them. round
// goes up on every release, which is how waiting handlers see that their hold has ended.
struct Hold {
  size_t target = 0;
  size_t arrived = 0;
  unsigned round = 0;
};

}  // namespace

struct TestBackend::Impl {
  explicit Impl(BackendConfig c) : config(std::move(c)) {}

  BackendConfig config;
  RecordingServer server;
  std::thread listener;
  int port = 0;

  mutable std::mutex mutex;  // guards every member below
  std::condition_variable changed;
  bool stopping = false;
  bool stopped = false;
  // Per-route FIFO queues of scripted answers, used ahead of chaos and the protocol.
  std::map<Route, std::deque<Answer>> scripts;
  std::map<Route, Hold> holds;
  std::vector<RecordedRequest> recorded;
  std::set<std::string> validTokens;
  // Every token issued by the token route, in order; its size gives the next token's number.
  std::vector<std::string> granted;
  unsigned tickets = 0;
  std::optional<ChaosConfig> chaos;
  std::uint64_t chaosRequests = 0;  // requests that drew since the random mode was switched on

  void handle(const httplib::Request& req, httplib::Response& res);
  // Both called with `mutex` held.
  Answer protocolAnswer(const RecordedRequest& request);
  std::optional<ChaosDraw> drawFor(Route route);
  Answer chaosAnswer(const ChaosDraw& draw, const RecordedRequest& request);
  bool bearerAccepted(const RecordedRequest& request) const;
  Answer unauthorized() const;
};

// Requires exactly one Authorization header beginning with the case-sensitive "Bearer " (7
// characters) and a known token after it, so two headers fail even when both are valid.
bool TestBackend::Impl::bearerAccepted(const RecordedRequest& request) const {
  auto values = request.headerValues("Authorization");
  if (values.size() != 1 || values[0].rfind("Bearer ", 0) != 0)
    return false;
  return validTokens.count(values[0].substr(7)) > 0;
}

Answer TestBackend::Impl::unauthorized() const {
  return config.challenge.empty() ? Answer::unauthorized() : Answer::unauthorized(config.challenge);
}

// Checks run in a fixed order: unknown route gives 404, non-POST gives 405, then the token grant;
// other routes then check the bearer token, the API key and the JSON body.
Answer TestBackend::Impl::protocolAnswer(const RecordedRequest& request) {
  if (request.route == Route::Other)
    return Answer::json(404, "");
  if (request.method != "POST")
    return Answer::json(405, "");

  if (request.route == Route::Token) {
    auto form = parseForm(request.body);
    // With no client id configured, any client passes, but grant_type must still be
    // "client_credentials".
    bool clientOk = config.clientId.empty() || (form["client_id"] == config.clientId &&
                                                form["client_secret"] == config.clientSecret);
    if (form["grant_type"] != "client_credentials" || !clientOk)
      return Answer::json(401, R"({"error":"invalid_client"})");
    // Numbering follows the granted list and starts at "token-1". Tokens added with acceptToken do
    // not count, and revokeTokens does not reset the list, so a token name is never issued twice.
    std::string token = "token-" + std::to_string(granted.size() + 1);
    granted.push_back(token);
    validTokens.insert(token);
    return Answer::token(token);
  }

  // Bearer tokens are checked only when a client id is configured.
  if (!config.clientId.empty() && !bearerAccepted(request))
    return unauthorized();
  if (!config.apiKey.empty()) {
    // Any one of several x-api-key headers may match, unlike Authorization, which must appear
    // exactly once.
    auto keys = request.headerValues("x-api-key");
    if (std::find(keys.begin(), keys.end(), config.apiKey) == keys.end())
      return Answer::forbiddenUser();
  }

  // Parsing with exceptions off gives a discarded value on bad JSON, which fails the is_object
  // checks below and yields 400.
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  // ordered_json keeps the keys in insertion order in the reply.
  nlohmann::ordered_json answer;
  if (request.route == Route::Register) {
    if (!body.is_object() || !body.contains("device_params") || !body["device_params"].is_array())
      return Answer::error(400, "missing-required-field", "device_params is required");
    answer["application_bundle"] = config.deviceId;
    answer["checks"] = nlohmann::ordered_json::array();
    for (const auto& type : config.checks) {
      nlohmann::ordered_json check;
      check["check_type"] = type;
      check["configuration"] = nlohmann::ordered_json::object();
      check["os_version"] = {{"min_version", nullptr}, {"max_version", nullptr}};
      answer["checks"].push_back(check);
    }
    answer["configuration"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : config.configuration)
      answer["configuration"][key] = value;
  } else {
    if (!body.is_object() || !body.contains("checks") || !body["checks"].is_array())
      return Answer::error(400, "missing-required-field", "checks is required");
    answer["action"] = config.action;
    // Only valid check requests use up a ticket number; the first is "ticket-1".
    answer["ticket"] = "ticket-" + std::to_string(++tickets);
  }
  return Answer::json(200, answer.dump());
}

// Draws only when chaos is on and lists this route. Each draw takes the next sequence index, which
// setChaos resets to 0.
std::optional<ChaosDraw> TestBackend::Impl::drawFor(Route route) {
  if (!chaos || std::find(chaos->routes.begin(), chaos->routes.end(), route) == chaos->routes.end())
    return std::nullopt;
  return drawChaos(*chaos, chaosRequests++);
}

Answer TestBackend::Impl::chaosAnswer(const ChaosDraw& draw, const RecordedRequest& request) {
  switch (draw.fault) {
    case Fault::None:
      break;
    case Fault::Unauthorized:
      return unauthorized();
    case Fault::ServerErrorWithBody:
      return Answer::error(serverErrorStatus(draw.bits), "internal-error", "The service failed");
    case Fault::ServerErrorWithoutBody:
      return Answer::json(serverErrorStatus(draw.bits), "");
    case Fault::ServerErrorChunked:
      return Answer::error(serverErrorStatus(draw.bits), "internal-error", "The service failed")
          .chunked();
    case Fault::MalformedJson:
      // Uses the bits above the low eight to pick the malformed body, and the five bodies are
      // picked in turn.
      return Answer::json(
          200, std::string(kMalformedBodies[(draw.bits >> 8) % std::size(kMalformedBodies)]));
    case Fault::TruncatedJson: {
      Answer answer = protocolAnswer(request);
      // Keeps between 1 and size-1 bytes: with a 20-byte body and bits >> 8 equal to 45, 45 % 19 =
      // 7 leaves 8 bytes. Bodies of 0 or 1 byte pass whole, and error answers are cut as well.
      if (answer.body.size() > 1)
        answer.body.resize(1 + (draw.bits >> 8) % (answer.body.size() - 1));
      return answer;
    }
    case Fault::TruncatedTransfer:
      return protocolAnswer(request).truncated();
    case Fault::ConnectionReset:
      return Answer::connectionReset();
    case Fault::Delay:
      return protocolAnswer(request).withDelay(chaos->delay);
  }
  // Fault::None gives the normal protocol answer.
  return protocolAnswer(request);
}

void TestBackend::Impl::handle(const httplib::Request& req, httplib::Response& res) {
  // The method, target and headers come from the raw head, so header order and duplicates stay as
  // sent; the body comes from httplib.
  const RawHead& head = RecordingServer::currentHead();
  RecordedRequest request;
  request.method = head.method;
  request.target = head.target;
  request.headers = head.headers;
  request.body = req.body;
  request.clientPort = req.remote_port;
  request.route = routeOf(head.target);

  std::unique_lock lock(mutex);
  const size_t index = recorded.size();
  recorded.push_back(request);
  // Wakes waitForRequests callers as soon as the request is recorded.
  changed.notify_all();

  Hold& hold = holds[request.route];
  // The request that reaches the target resets the hold and moves to the next round, which frees
  // all earlier waiters together. With target 3, the first two wait and the third frees all three.
  if (hold.target > 0) {
    unsigned round = hold.round;
    if (++hold.arrived >= hold.target) {
      hold = Hold{0, 0, round + 1};
      changed.notify_all();
    } else {
      // Waits on round, not arrived, because the reset sets arrived back to 0; release() and
      // stop() also end the wait.
      changed.wait(lock, [&] { return hold.round != round || stopping; });
    }
  }

  Answer answer;
  auto& queue = scripts[request.route];
  // A scripted answer skips the chaos draw, so it does not advance the draw sequence.
  if (!queue.empty()) {
    answer = std::move(queue.front());
    queue.pop_front();
  } else if (auto draw = drawFor(request.route)) {
    answer = chaosAnswer(*draw, request);
    recorded[index].fault = draw->fault;
  } else {
    answer = protocolAnswer(request);
  }
  // Copied while the lock is held, because recorded may grow and reallocate once it is released.
  const Fault fault = recorded[index].fault;
  // The mutex is released during the delay, so other requests go on; stop cuts the delay short.
  if (answer.delay.count() > 0)
    changed.wait_for(lock, answer.delay, [&] { return stopping; });
  // Logging and writing happen without the lock, so a slow or endless body does not block other
  // handlers.
  lock.unlock();

  if (config.verbose) {
    const std::string outcome =
        answer.framing == Framing::Reset ? "reset" : std::to_string(answer.status);
    if (fault == Fault::None) {
      std::printf("%s %s (%s) -> %s\n", request.method.c_str(), request.target.c_str(),
                  routeName(request.route), outcome.c_str());
    } else {
      std::printf("%s %s (%s) -> %s [%s]\n", request.method.c_str(), request.target.c_str(),
                  routeName(request.route), outcome.c_str(), std::string(toString(fault)).c_str());
    }
    std::fflush(stdout);
  }
  writeAnswer(answer, res, server);
}

TestBackend::TestBackend(BackendConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {
  // The initial chaos mode comes from the config; setChaos replaces it later.
  impl_->chaos = impl_->config.chaos;
  auto& server = impl_->server;
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(impl_->config.keepAliveRequests);
  // Captures a raw Impl pointer; the destructor stops and joins the server before impl_ is freed.
  auto handler = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
    impl->handle(req, res);
  };
  // Every method reaches the same handler, and routeOf and protocolAnswer decide the rest, so a
  // GET to a known route gets 405.
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);

  const auto& c = impl_->config;
  // Port 0 asks for any free port. A failed bind leaves a port of 0 or less, which throws.
  if (c.port == 0) {
    impl_->port = server.bind_to_any_port(c.host);
  } else if (server.bind_to_port(c.host, c.port)) {
    impl_->port = c.port;
  } else {
    impl_->port = -1;
  }
  if (impl_->port <= 0)
    throw std::runtime_error("test back end cannot listen on " + c.host + ":" +
                             std::to_string(c.port));
  // The socket listens already: connections made before the accept loop runs wait in its queue.
  // The loop's worker threads are started before the constructor returns, so that a test that
  // counts the process's threads finds them all, and that the first request is not held up by
  // the start of 64 threads.
  impl_->listener = std::thread([&server] { server.listen_after_bind(); });
  server.awaitWorkers();
}

TestBackend::~TestBackend() {
  stop();
}

// Returns early after a completed stop. stopping is set and broadcast before halt so that held and
// delayed handlers finish and the listener can be joined.
void TestBackend::stop() {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopped)
      return;
    impl_->stopping = true;
    impl_->changed.notify_all();
  }
  impl_->server.halt();
  if (impl_->listener.joinable())
    impl_->listener.join();
  std::lock_guard lock(impl_->mutex);
  impl_->stopped = true;
  impl_->changed.notify_all();
}

int TestBackend::port() const {
  return impl_->port;
}

std::string TestBackend::baseUrl() const {
  return "http://" + impl_->config.host + ":" + std::to_string(impl_->port);
}

std::string TestBackend::tokenUrl() const {
  return baseUrl() + kTokenPath;
}

void TestBackend::script(Route route, Answer answer) {
  std::lock_guard lock(impl_->mutex);
  impl_->scripts[route].push_back(std::move(answer));
}

// Resets the arrival count but keeps round, so handlers still waiting from an earlier hold keep
// waiting; a count of 0 turns the hold off.
void TestBackend::holdUntil(Route route, std::size_t count) {
  std::lock_guard lock(impl_->mutex);
  Hold& hold = impl_->holds[route];
  hold.target = count;
  hold.arrived = 0;
}

// Ends the current round, freeing every waiting handler on the route however many have arrived.
void TestBackend::release(Route route) {
  std::lock_guard lock(impl_->mutex);
  Hold& hold = impl_->holds[route];
  hold = Hold{0, 0, hold.round + 1};
  impl_->changed.notify_all();
}

// Counts every request ever recorded on the route, not only new ones; false when the timeout runs
// out first.
bool TestBackend::waitForRequests(Route route, std::size_t count,
                                  std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] {
    return std::count_if(impl_->recorded.begin(), impl_->recorded.end(), [&](const auto& r) {
             return r.route == route;
           }) >= static_cast<std::ptrdiff_t>(count);
  });
}

void TestBackend::setChaos(std::optional<ChaosConfig> chaos) {
  std::lock_guard lock(impl_->mutex);
  impl_->chaos = std::move(chaos);
  impl_->chaosRequests = 0;
}

bool TestBackend::waitUntilIdle(std::chrono::milliseconds timeout) const {
  return impl_->server.waitUntilNoConnections(timeout);
}

void TestBackend::acceptToken(const std::string& token) {
  std::lock_guard lock(impl_->mutex);
  impl_->validTokens.insert(token);
}

// Later bearer checks fail until tokens are granted or accepted again; the granted list and its
// numbering are kept.
void TestBackend::revokeTokens() {
  std::lock_guard lock(impl_->mutex);
  impl_->validTokens.clear();
}

std::vector<std::string> TestBackend::grantedTokens() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->granted;
}

std::vector<RecordedRequest> TestBackend::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded;
}

std::vector<RecordedRequest> TestBackend::requests(Route route) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<RecordedRequest> out;
  for (const auto& request : impl_->recorded)
    if (request.route == route)
      out.push_back(request);
  return out;
}

// Copies the route's requests just to count them.
std::size_t TestBackend::count(Route route) const {
  return requests(route).size();
}

}  // namespace zentavo::testbackend
