/*
 * Times a POST made with libcurl alone. The constructor gets a bearer token through a one-off
 * handle, then prepares one long-lived easy handle whose URL, headers and body stay fixed, so each
 * post() repeats the identical request over the kept-alive connection. The handle and header list
 * sit in void* members and are freed together by the destructor. checkRequestBody builds the body
 * the SDK's client would send, so both measurements carry the same bytes.
 */
#include "bare_post.hpp"

#include <curl/curl.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

#include "zentavo/network-contract/backend/json/lenient_json.hpp"
#include "zentavo/network-contract/view/quarv/check_request.hpp"

namespace zentavo::bench {
namespace {

// libcurl write callback that appends each response chunk to the std::string given as WRITEDATA.
// Returning the full size tells libcurl the chunk was consumed.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

CURL* newHandle(std::string* answer) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  if (curl == nullptr)
    throw std::runtime_error("curl_easy_init failed");
  // NOSIGNAL stops libcurl from using signals itself; the response accumulates in *answer.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, answer);
  return curl;
}

std::string fetchToken(const BackendAccess& access) {
  std::string answer;
  CURL* curl = newHandle(&answer);
  const std::string form = "grant_type=client_credentials&client_id=" + access.clientId +
                           "&client_secret=" + access.clientSecret;
  const std::string url = access.tokenUrl();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // Parsing without exceptions yields a discarded value for bad JSON, which fails is_object(). A
  // transport error, a non-200 status and a malformed body therefore all end in the same
  // exception, which carries the raw answer.
  const auto json = nlohmann::json::parse(answer, nullptr, false);
  if (code != CURLE_OK || status != 200 || !json.is_object() || !json.contains("access_token"))
    throw std::runtime_error("the back end granted no token: " + answer);
  return json.at("access_token").get<std::string>();
}

}  // namespace

BarePost::BarePost(const BackendAccess& access, const std::string& path, std::string body)
    : curl_(nullptr), url_(access.baseUrl + path), body_(std::move(body)) {
  const std::string token = fetchToken(access);
  CURL* curl = newHandle(&answer_);
  curl_ = curl;
  curl_slist* headers = nullptr;
  for (const std::string& line : {std::string("Content-Type: application/json"),
                                  "x-api-key: " + access.apiKey, "Authorization: Bearer " + token})
    headers = curl_slist_append(headers, line.c_str());
  headers_ = headers;
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // libcurl uses this buffer in place rather than copying it, so body_ must stay unchanged while
  // the handle lives. The explicit size means the body's length is not found with strlen.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body_.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
}

BarePost::~BarePost() {
  curl_easy_cleanup(static_cast<CURL*>(curl_));
  curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

bool BarePost::post() {
  // Cleared each time so that answer_ holds only this post's response. A transport error counts as
  // a failure, the same as any status other than 200.
  answer_.clear();
  CURL* curl = static_cast<CURL*>(curl_);
  if (curl_easy_perform(curl) != CURLE_OK)
    return false;
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status == 200;
}

std::string checkRequestBody(const std::vector<core::CheckResult>& results) {
  std::vector<client::CheckResult> wire;
  for (const auto& result : results)
    wire.push_back(result.toServerCheckResult());
  return client::writeJson(client::CheckRequest(std::move(wire)).toJson());
}

}  // namespace zentavo::bench
