#include "zentavo/network-contract/backend/client/http/curl_http_engine.hpp"

#include <curl/curl.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "abandonment.hpp"
#include "http_log_format.hpp"
#include "zentavo/network-contract/backend/client/http/cancellation.hpp"

namespace zentavo::client {
namespace {

constexpr size_t kMaxIdleHandles = 16;
// Longest wait for the transfer's sockets before libcurl is asked again; libcurl shortens it to
// its own next time-out, and a cancellation or a socket's activity ends it at once.
constexpr int kLongestPollMillis = 1000;

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw HttpTransportError("libcurl cannot be initialised");
  });
}

bool isTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9')
    return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
    return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// A header that would change the framing of the request (a line break in a value, a name that
// is no HTTP token) is refused rather than sent.
void checkHeader(const std::string& name, const std::string& value) {
  if (name.empty())
    throw std::invalid_argument("Header name is empty");
  for (unsigned char c : name)
    if (!isTokenChar(c))
      throw std::invalid_argument("Header name '" + name + "' contains an illegal character");
  for (unsigned char c : value)
    if (c == '\r' || c == '\n' || c == '\0')
      throw std::invalid_argument("Header value of '" + name +
                                  "' contains a line break or a NUL character");
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void append(const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (next == nullptr)
      throw std::bad_alloc();
    list = next;
  }
};

struct Transfer {
  HttpResponse response;
  std::size_t maxAnswerBytes = 0;
  std::size_t headerBytes = 0;  // every header line received, interim answers included
  std::chrono::milliseconds socketTimeout;
  std::chrono::steady_clock::time_point lastMovement;
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;
  bool socketTimedOut = false;
  bool tooLarge = false;
  // The system's reason when a socket could not be made (libcurl reports none then).
  int socketErrno = 0;
  // Raised inside a callback: kept here and thrown once libcurl has returned, never through it.
  std::exception_ptr failure;
};

// The callbacks never throw into libcurl: a failure is kept in the transfer and the callback
// returns a count that libcurl takes as an error, which ends the transfer.
size_t onBody(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  std::string& body = transfer->response.body;
  if (bytes > transfer->maxAnswerBytes - body.size()) {
    transfer->tooLarge = true;
    return bytes == 0 ? 1 : 0;
  }
  try {
    body.append(data, bytes);
  } catch (...) {
    transfer->failure = std::current_exception();
    return bytes == 0 ? 1 : 0;
  }
  return bytes;
}

std::string trim(std::string_view s) {
  auto begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos)
    return {};
  auto end = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(begin, end - begin + 1));
}

size_t onHeader(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (bytes > transfer->maxAnswerBytes - transfer->headerBytes) {
    transfer->tooLarge = true;
    return bytes == 0 ? 1 : 0;
  }
  transfer->headerBytes += bytes;
  try {
    std::string_view line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0) {
      // A new status line: an interim answer's headers do not belong to the final answer.
      transfer->response.headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      transfer->response.headers.emplace_back(trim(line.substr(0, colon)),
                                              trim(line.substr(colon + 1)));
    }
  } catch (...) {
    transfer->failure = std::current_exception();
    return bytes == 0 ? 1 : 0;
  }
  return bytes;
}

// The value of the answer's "Content-Length" header as sent (libcurl's own count of body bytes
// ignores the header under chunked coding and for answers that carry no body), or nothing when
// the header is missing or holds no number. A number beyond the range counts as the range's end.
std::optional<std::int64_t> declaredLength(const HttpHeaders& headers) {
  auto values = headerValues(headers, "Content-Length");
  if (values.empty())
    return std::nullopt;
  const std::string& text = values.front();
  std::int64_t length = 0;
  const std::errc error = std::from_chars(text.data(), text.data() + text.size(), length).ec;
  if (error == std::errc::result_out_of_range)
    return text.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                               : std::numeric_limits<std::int64_t>::max();
  if (error != std::errc())
    return std::nullopt;
  return length;
}

// Aborts the transfer once no byte has moved for the socket time-out.
int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  auto now = std::chrono::steady_clock::now();
  if (dlnow != transfer->lastDown || ulnow != transfer->lastUp) {
    transfer->lastDown = dlnow;
    transfer->lastUp = ulnow;
    transfer->lastMovement = now;
    return 0;
  }
  if (now - transfer->lastMovement >= transfer->socketTimeout) {
    transfer->socketTimedOut = true;
    return 1;
  }
  return 0;
}

// Makes the transfer's socket as libcurl would (closed on exec as well, so that no child of the
// host inherits it), and keeps errno when it cannot be made (too many open files, say), since
// libcurl then leaves CURLINFO_OS_ERRNO at 0.
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) noexcept {
  const curl_socket_t made =
      ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (made == CURL_SOCKET_BAD)
    static_cast<Transfer*>(user)->socketErrno = errno;
  return made;
}

template <class T>
void setOption(CURL* curl, CURLoption option, T value) {
  CURLcode code = curl_easy_setopt(curl, option, value);
  if (code != CURLE_OK)
    throw HttpTransportError(std::string("Cannot configure the request: ") +
                             curl_easy_strerror(code));
}

void checkMulti(CURLMcode code) {
  if (code != CURLM_OK)
    throw HttpTransportError(std::string("The transfer cannot run: ") + curl_multi_strerror(code));
}

// Runs the transfer that `easy` is set up for in `multi`, its own multi handle, to its end and
// yields libcurl's outcome. Between two steps it waits for the transfer's sockets, its next
// time-out or a wake-up; after each wait it ends the transfer (HttpTransferAbandoned) if the
// request's cancellation has come. `easy` is out of `multi` again when it returns or throws;
// what libcurl knows of the transfer (curl_easy_getinfo) stays.
CURLcode runTransfer(CURLM* multi, CURL* easy, const HttpRequest& request) {
  throwIfAbandoned(request);
  checkMulti(curl_multi_add_handle(multi, easy));
  struct Added {
    CURLM* multi;
    CURL* easy;
    ~Added() { curl_multi_remove_handle(multi, easy); }
  } added{multi, easy};
  for (;;) {
    int running = 0;
    checkMulti(curl_multi_perform(multi, &running));
    if (running == 0)
      break;
    checkMulti(curl_multi_poll(multi, nullptr, 0, kLongestPollMillis, nullptr));
    throwIfAbandoned(request);
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued))
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
      return message->data.result;
  throw HttpTransportError("The transfer ended without an outcome");
}

}  // namespace

CurlHttpEngine::CurlHttpEngine(HttpEngineSettings settings) : settings_(settings) {
  initialiseCurlOnce();
  // Returning a handle (in a destructor) then never allocates.
  idle_.reserve(kMaxIdleHandles);
}

namespace {

void cleanUp(void* multi, void* easy) {
  curl_easy_cleanup(static_cast<CURL*>(easy));
  curl_multi_cleanup(static_cast<CURLM*>(multi));
}

}  // namespace

CurlHttpEngine::~CurlHttpEngine() {
  for (const Handles& handles : idle_)
    cleanUp(handles.multi, handles.easy);
}

CurlHttpEngine::Handles CurlHttpEngine::borrowHandles() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      Handles handles = idle_.back();
      idle_.pop_back();
      return handles;
    }
  }
  Handles handles{curl_multi_init(), curl_easy_init()};
  if (handles.multi == nullptr || handles.easy == nullptr) {
    cleanUp(handles.multi, handles.easy);
    throw HttpTransportError("Cannot create a libcurl handle");
  }
  return handles;
}

void CurlHttpEngine::returnHandles(Handles handles, bool reusable) {
  if (reusable) {
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdleHandles) {
      idle_.push_back(handles);
      return;
    }
  }
  cleanUp(handles.multi, handles.easy);
}

HttpResponse CurlHttpEngine::execute(const HttpRequest& request) {
  HeaderList headers;
  for (const auto& [name, value] : request.headers) {
    checkHeader(name, value);
    // libcurl drops a header written "Name:" followed by nothing or only blanks; "Name;" sends
    // it with the empty value, which is what HTTP makes of a value of blanks anyway.
    const bool blank = value.find_first_not_of(" \t") == std::string::npos;
    headers.append(blank ? name + ";" : name + ": " + value);
  }
  // No "Expect: 100-continue" round trip before the body, and no header of libcurl's own
  // choosing: the request carries the headers it was given.
  headers.append("Expect:");
  if (headerValues(request.headers, "Accept").empty())
    headers.append("Accept:");

  // Handles go back to the idle pool only after a transfer that ended well; after any error
  // (or an exception on the way) they are cleaned up, and the next request makes new ones.
  struct Borrowed {
    CurlHttpEngine* engine;
    Handles handles;
    bool reusable = false;
    ~Borrowed() { engine->returnHandles(handles, reusable); }
  } borrowed{this, borrowHandles()};
  CURLM* multi = static_cast<CURLM*>(borrowed.handles.multi);
  CURL* curl = static_cast<CURL*>(borrowed.handles.easy);
  // Forget the previous request's options; the handle keeps its live connections.
  curl_easy_reset(curl);

  Transfer transfer;
  transfer.maxAnswerBytes = settings_.maxAnswerBytes;
  transfer.socketTimeout = settings_.socketTimeout;
  transfer.lastMovement = std::chrono::steady_clock::now();
  char errorText[CURL_ERROR_SIZE] = {};

  setOption(curl, CURLOPT_NOSIGNAL, 1L);
  // A transfer ended while its name is being resolved does not wait for the resolver's thread,
  // which finishes on its own.
  setOption(curl, CURLOPT_QUICK_EXIT, 1L);
  setOption(curl, CURLOPT_URL, request.url.c_str());
  setOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  setOption(curl, CURLOPT_FOLLOWLOCATION, 0L);
  setOption(curl, CURLOPT_ERRORBUFFER, errorText);
  setOption(curl, CURLOPT_HTTPHEADER, headers.list);
  if (request.method == "GET") {
    setOption(curl, CURLOPT_HTTPGET, 1L);
  } else {
    if (request.method != "POST")
      setOption(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    setOption(curl, CURLOPT_POST, 1L);
    setOption(curl, CURLOPT_POSTFIELDS, request.body.data());
    setOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  setOption(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.requestTimeout.count()));
  setOption(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeout.count()));
  setOption(curl, CURLOPT_NOPROGRESS, 0L);
  setOption(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
  setOption(curl, CURLOPT_XFERINFODATA, &transfer);
  setOption(curl, CURLOPT_WRITEFUNCTION, &onBody);
  setOption(curl, CURLOPT_WRITEDATA, &transfer);
  setOption(curl, CURLOPT_HEADERFUNCTION, &onHeader);
  setOption(curl, CURLOPT_HEADERDATA, &transfer);
  setOption(curl, CURLOPT_OPENSOCKETFUNCTION, &onOpenSocket);
  setOption(curl, CURLOPT_OPENSOCKETDATA, &transfer);

  // A cancellation from here on wakes the transfer wherever it waits. The watch ends before the
  // handles go back.
  std::optional<Cancellation::Watch> watch;
  if (request.cancellation)
    watch.emplace(*request.cancellation, [multi] { curl_multi_wakeup(multi); });
  const CURLcode code = runTransfer(multi, curl, request);
  if (transfer.failure)
    std::rethrow_exception(transfer.failure);
  const std::string url = urlForLog(request.url);
  if (code != CURLE_OK) {
    std::string message;
    if (transfer.tooLarge) {
      message = "The answer is too large: more than " + std::to_string(settings_.maxAnswerBytes) +
                " bytes [url=" + url + "]";
    } else if (transfer.socketTimedOut) {
      message = "Socket timeout has expired [url=" + url +
                ", socket_timeout=" + std::to_string(settings_.socketTimeout.count()) + " ms]";
    } else {
      message = curl_easy_strerror(code);
      if (errorText[0] != '\0')
        message += std::string(": ") + errorText;
      // The system's reason behind a failed connect, or else behind a socket that could not
      // be made (e.g. "Too many open files"), which libcurl's own text leaves out.
      long osErrno = 0;
      if ((curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno) != CURLE_OK || osErrno == 0) &&
          code == CURLE_COULDNT_CONNECT)
        osErrno = transfer.socketErrno;
      if (osErrno != 0)
        message += " (" + std::generic_category().message(static_cast<int>(osErrno)) + ")";
      message += " [url=" + url + "]";
    }
    throw HttpTransportError(message);
  }

  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  transfer.response.status = static_cast<int>(status);
  transfer.response.contentLength = declaredLength(transfer.response.headers);
  borrowed.reusable = true;
  return std::move(transfer.response);
}

}  // namespace zentavo::client
