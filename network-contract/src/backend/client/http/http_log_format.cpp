#include "http_log_format.hpp"

#include "backend/client/form_encoding.hpp"

#include <array>
#include <cstdint>

namespace zentavo::client {
namespace {

constexpr std::array<std::string_view, 2> kSecretHeaders = {"x-api-key", "Authorization"};
// Form fields and JSON members whose values are secrets, by their decoded names.
constexpr std::array<std::string_view, 3> kSecretFields = {"client_secret", "access_token",
                                                           "refresh_token"};

bool isSecretHeader(std::string_view name) {
  for (auto secret : kSecretHeaders)
    if (sameHeaderName(name, secret))
      return true;
  return false;
}

bool isSecretField(std::string_view decodedName) {
  for (auto secret : kSecretFields)
    if (decodedName == secret)
      return true;
  return false;
}

// Masks the value of every "key=value" pair whose decoded key is a secret field.
std::string maskFormFields(std::string_view body) {
  std::string out;
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t end = body.find('&', pos);
    if (end == std::string_view::npos)
      end = body.size();
    std::string_view pair = body.substr(pos, end - pos);
    size_t eq = pair.find('=');
    if (pos > 0)
      out += '&';
    if (eq != std::string_view::npos && isSecretField(formUrlDecodeComponent(pair.substr(0, eq)))) {
      out.append(pair.substr(0, eq + 1));
      out.append(kMask);
    } else {
      out.append(pair);
    }
    pos = end + 1;
  }
  return out;
}

bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool endsUnquotedToken(char c) {
  return isJsonSpace(c) || c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':' ||
         c == '"';
}

// The end of the quoted text that starts at `begin` (just past its closing quote), or the end of
// `text` when it is not closed.
size_t endOfQuoted(std::string_view text, size_t begin) {
  for (size_t i = begin + 1; i < text.size(); ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == '"')
      return i + 1;
  }
  return text.size();
}

// The content of a quoted text with its escapes undone, as far as comparing it with a secret name
// needs: a character beyond ASCII stands as one byte that no secret name holds.
std::string decodeQuoted(std::string_view quoted) {
  std::string out;
  size_t end = quoted.size() > 1 && quoted.back() == '"' ? quoted.size() - 1 : quoted.size();
  for (size_t i = 1; i < end; ++i) {
    char c = quoted[i];
    if (c != '\\' || i + 1 >= end) {
      out += c;
      continue;
    }
    char e = quoted[++i];
    if (e != 'u') {
      out += e;  // no secret name holds a control character: "\n" may stand as "n"
      continue;
    }
    std::uint32_t code = 0;
    size_t digits = 0;
    for (; digits < 4 && i + 1 < end && hexDigitValue(quoted[i + 1]) >= 0; ++digits)
      code = code * 16 + static_cast<std::uint32_t>(hexDigitValue(quoted[++i]));
    out += digits == 4 && code < 0x80 ? static_cast<char>(code) : '\x80';
  }
  return out;
}

// The end of the JSON value that starts at `begin`: a quoted text, an object or an array with
// everything nested in it, or an unquoted token. A value that is not closed runs to the end.
size_t endOfValue(std::string_view text, size_t begin) {
  if (begin >= text.size())
    return begin;
  if (text[begin] == '"')
    return endOfQuoted(text, begin);
  if (text[begin] == '{' || text[begin] == '[') {
    size_t depth = 0;
    for (size_t i = begin; i < text.size(); ++i) {
      if (text[i] == '"') {
        i = endOfQuoted(text, i) - 1;
      } else if (text[i] == '{' || text[i] == '[') {
        ++depth;
      } else if ((text[i] == '}' || text[i] == ']') && --depth == 0) {
        return i + 1;
      }
    }
    return text.size();
  }
  size_t end = begin;
  while (end < text.size() && !endsUnquotedToken(text[end]))
    ++end;
  return end;
}

// Masks the value of every member whose decoded name is a secret field: quoted names with their
// escapes undone, and the unquoted names of lenient bodies. The text need not be valid JSON.
std::string maskJsonMembers(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t end;
    std::string name;
    if (text[i] == '"') {
      end = endOfQuoted(text, i);
      name = decodeQuoted(text.substr(i, end - i));
    } else if (!endsUnquotedToken(text[i])) {
      end = endOfValue(text, i);
      name = std::string(text.substr(i, end - i));
    } else {
      out += text[i++];
      continue;
    }
    out.append(text.substr(i, end - i));
    i = end;
    size_t colon = i;
    while (colon < text.size() && isJsonSpace(text[colon]))
      ++colon;
    if (colon >= text.size() || text[colon] != ':' || !isSecretField(name))
      continue;
    size_t value = colon + 1;
    while (value < text.size() && isJsonSpace(text[value]))
      ++value;
    out.append(text.substr(i, value - i));
    out += '"';
    out.append(kMask);
    out += '"';
    i = endOfValue(text, value);
  }
  return out;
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

void appendBody(std::string& out, const std::string& body) {
  out += "\nBODY START\n";
  out += maskBody(body);
  out += "\nBODY END";
}

}  // namespace

std::string maskBody(std::string_view body) {
  return maskJsonMembers(maskFormFields(body));
}

std::string formatRequestLog(const HttpRequest& request) {
  std::string out = "REQUEST: " + urlForLog(request.url) + "\nMETHOD: " + request.method;
  appendHeaders(out, request.headers);
  appendBody(out, request.body);
  return out;
}

std::string formatResponseLog(const HttpRequest& request, const HttpResponse& response) {
  std::string out = "RESPONSE: " + std::to_string(response.status) + "\nMETHOD: " + request.method +
                    "\nFROM: " + urlForLog(request.url);
  appendHeaders(out, response.headers);
  appendBody(out, response.body);
  return out;
}

std::string formatFailureLog(const HttpRequest& request, const std::string& exceptionText) {
  return "REQUEST " + urlForLog(request.url) + " failed with exception: " + exceptionText;
}

}  // namespace zentavo::client
