#include "http_log_format.hpp"

#include <array>

namespace zentavo::client {
namespace {

constexpr std::array<std::string_view, 2> kSecretHeaders = {"x-api-key", "Authorization"};
constexpr std::array<std::string_view, 1> kSecretFormFields = {"client_secret"};
constexpr std::array<std::string_view, 2> kSecretJsonMembers = {"access_token", "refresh_token"};

bool isSecretHeader(std::string_view name) {
  for (auto secret : kSecretHeaders)
    if (sameHeaderName(name, secret))
      return true;
  return false;
}

std::string contentTypeOf(const HttpHeaders& headers) {
  auto values = headerValues(headers, "Content-Type");
  return values.empty() ? std::string() : values.front();
}

bool isFormType(std::string_view contentType) {
  return contentType.find("application/x-www-form-urlencoded") != std::string_view::npos;
}

std::string maskForm(std::string_view body) {
  std::string out;
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t end = body.find('&', pos);
    if (end == std::string_view::npos)
      end = body.size();
    std::string_view pair = body.substr(pos, end - pos);
    std::string_view key = pair.substr(0, pair.find('='));
    bool secret = false;
    for (auto field : kSecretFormFields)
      secret = secret || key == field;
    if (pos > 0)
      out += '&';
    if (secret) {
      out.append(key);
      out += '=';
      out.append(kMask);
    } else {
      out.append(pair);
    }
    pos = end + 1;
  }
  return out;
}

bool isKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Masks the value of every member named `name`, with its key quoted or not (lenient bodies), in
// a text that need not be valid JSON: an unterminated value is masked to the end of the text.
std::string maskJsonMember(std::string text, std::string_view name) {
  size_t from = 0;
  for (;;) {
    size_t at = text.find(name, from);
    if (at == std::string::npos)
      return text;
    from = at + name.size();
    size_t after = at + name.size();
    bool quoted = at > 0 && text[at - 1] == '"';
    if (quoted ? (after >= text.size() || text[after] != '"')
               : ((at > 0 && isKeyChar(text[at - 1])) ||
                  (after < text.size() && isKeyChar(text[after]))))
      continue;
    size_t colon = quoted ? after + 1 : after;
    while (colon < text.size() && isJsonSpace(text[colon]))
      ++colon;
    if (colon >= text.size() || text[colon] != ':')
      continue;
    size_t begin = colon + 1;
    while (begin < text.size() && isJsonSpace(text[begin]))
      ++begin;
    size_t end = begin;
    if (end < text.size() && text[end] == '"') {
      for (++end; end < text.size() && text[end] != '"'; ++end)
        if (text[end] == '\\')
          ++end;
      end = std::min(end + 1, text.size());
    } else {
      while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']' &&
             !isJsonSpace(text[end]))
        ++end;
    }
    std::string replacement = "\"" + std::string(kMask) + "\"";
    text.replace(begin, end - begin, replacement);
    from = begin + replacement.size();
  }
}

void appendHeaders(std::string& out, const HttpHeaders& headers) {
  out += "\nHEADERS";
  for (const auto& [name, value] : headers) {
    out += "\n-> ";
    out += name;
    out += ": ";
    out += isSecretHeader(name) ? std::string(kMask) : value;
  }
}

void appendBody(std::string& out, const std::string& body, const HttpHeaders& headers) {
  out += "\nBODY START\n";
  out += maskBody(body, contentTypeOf(headers));
  out += "\nBODY END";
}

}  // namespace

std::string maskBody(std::string_view body, std::string_view contentType) {
  if (isFormType(contentType))
    return maskForm(body);
  std::string masked(body);
  for (auto member : kSecretJsonMembers)
    masked = maskJsonMember(std::move(masked), member);
  return masked;
}

std::string formatRequestLog(const HttpRequest& request) {
  std::string out = "REQUEST: " + request.url + "\nMETHOD: " + request.method;
  appendHeaders(out, request.headers);
  appendBody(out, request.body, request.headers);
  return out;
}

std::string formatResponseLog(const HttpRequest& request, const HttpResponse& response) {
  std::string out = "RESPONSE: " + std::to_string(response.status) + "\nMETHOD: " + request.method +
                    "\nFROM: " + request.url;
  appendHeaders(out, response.headers);
  appendBody(out, response.body, response.headers);
  return out;
}

std::string formatFailureLog(const HttpRequest& request, const std::string& exceptionText) {
  return "REQUEST " + request.url + " failed with exception: " + exceptionText;
}

}  // namespace zentavo::client
