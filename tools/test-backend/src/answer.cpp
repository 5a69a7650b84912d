/*
 * Builds scripted answers: json() is the base that every other factory starts from, setting only
 * status and body, so the content type stays "application/json" and the framing ContentLength
 * unless a factory changes them. Each chained setter changes one field and returns the same
 * Answer, so setters can follow a factory in one expression.
 */
#include "zentavo/test-backend/answer.hpp"

#include <nlohmann/json.hpp>

namespace zentavo::testbackend {

Answer Answer::json(int status, std::string body) {
  Answer answer;
  answer.status = status;
  answer.body = std::move(body);
  return answer;
}

Answer Answer::error(int status, std::string_view code, std::string_view description) {
  // ordered_json keeps insertion order, so the dump puts "error_code" before "description".
  nlohmann::ordered_json body;
  body["error_code"] = code;
  body["description"] = description;
  return json(status, body.dump());
}

Answer Answer::forbiddenUser() {
  return error(403, "forbidden-user", "The API key is not allowed to use this service");
}

Answer Answer::unauthorized() {
  return json(401, "");
}

Answer Answer::unauthorized(std::string challenge) {
  // withHeader returns a reference to the temporary, which is copied into the result before the
  // temporary ends.
  return json(401, "").withHeader("WWW-Authenticate", std::move(challenge));
}

Answer Answer::token(std::string_view accessToken) {
  nlohmann::ordered_json body;
  body["access_token"] = accessToken;
  body["expires_in"] = 3600;
  body["token_type"] = "Bearer";
  return json(200, body.dump());
}

// Status and body keep their defaults; Framing::Reset sends neither.
Answer Answer::connectionReset() {
  Answer answer;
  answer.framing = Framing::Reset;
  return answer;
}

Answer Answer::endless(std::string piece) {
  Answer answer = json(200, std::move(piece));
  answer.framing = Framing::Endless;
  return answer;
}

Answer Answer::raw(std::string bytes) {
  // The body field carries the whole wire text here.
  Answer answer = json(200, std::move(bytes));
  answer.framing = Framing::Raw;
  return answer;
}

Answer& Answer::chunked() {
  framing = Framing::Chunked;
  return *this;
}

Answer& Answer::truncated() {
  framing = Framing::Truncated;
  return *this;
}

Answer& Answer::withDelay(std::chrono::milliseconds d) {
  delay = d;
  return *this;
}

Answer& Answer::withHeader(std::string name, std::string value) {
  // Appends, so the same name given twice is sent twice.
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

Answer& Answer::withContentType(std::string type) {
  contentType = std::move(type);
  return *this;
}

}  // namespace zentavo::testbackend
