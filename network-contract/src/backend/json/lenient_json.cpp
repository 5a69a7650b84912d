/*
 * Reads JSON text into JsonValue trees with a lenient grammar, and writes nlohmann JSON back out
 * as text. LenientReader walks the text once, with a single position, by recursive descent. Beyond
 * strict JSON it accepts unquoted tokens as values and keys: true, false, null and tokens that fit
 * the number grammar become those kinds, and anything else becomes a text. Quoted texts must be
 * valid UTF-8 with valid escapes, numbers keep their written characters, and nesting is capped by
 * kMaxJsonDepth. Each error throws JsonDecodingError carrying the byte offset where it was found.
 */
#include "zentavo/network-contract/backend/json/lenient_json.hpp"

#include <cstdint>
#include <utility>

namespace zentavo::client {

namespace {

constexpr bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr bool isStructural(char c) {
  return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':';
}

// A quote ends a token, so in [abc"d"] the token is abc and the reader then fails at the quote,
// expecting ',' or ']'.
constexpr bool endsUnquotedToken(char c) {
  return isJsonSpace(c) || isStructural(c) || c == '"';
}

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool isContinuationByte(unsigned char c) {
  // Continuation bytes have the form 10xxxxxx.
  return (c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence that starts `s` (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when there is none.
std::size_t utf8SequenceLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80)
    return 1;
  std::size_t length = 0;
  unsigned char secondMin = 0x80;
  unsigned char secondMax = 0xBF;
  // 0xC0 and 0xC1 could only start overlong two-byte forms, so two-byte leads begin at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      secondMin = 0xA0;  // overlong
    if (lead == 0xED)
      secondMax = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      secondMin = 0x90;  // overlong
    if (lead == 0xF4)
      secondMax = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused, so no byte beyond the view is read.
  if (s.size() < length)
    return 0;
  // The narrowed range for the second byte also covers its continuation check. For "é" (C3 A9) the
  // lead gives length 2 and A9 lies within 80..BF.
  if (byte(1) < secondMin || byte(1) > secondMax)
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!isContinuationByte(byte(i)))
      return 0;
  }
  return length;
}

// readEscape passes only values up to U+10FFFF that are not lone surrogates. U+00E9 becomes
// 0xC0|0x03 = C3, then 0x80|0x29 = A9.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// True when `token` is a number by the JSON grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view token) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < token.size() && isDigit(token[i]))
      ++i;
    return i > start;
  };
  if (i < token.size() && token[i] == '-')
    ++i;
  // A leading zero takes no more digits, so "01" stops after the "0" and then fails the final
  // length check.
  if (i < token.size() && token[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (!digits())
      return false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
      ++i;
    if (!digits())
      return false;
  }
  // The whole token must match: "1.", ".5", "+1" and "0x10" are not numbers here and become texts.
  return i == token.size();
}

// A recursive-descent reader over one text. Each nesting level of arrays and objects costs two
// stack frames; the depth limit bounds them.
class LenientReader {
 public:
  explicit LenientReader(std::string_view text) : text_(text) {}

  // Whitespace is allowed around the top-level value. "1 2" fails at the "2", and an empty text
  // fails in readValue with an end-of-input error.
  JsonValue readDocument() {
    skipSpace();
    JsonValue value = readValue(0);
    skipSpace();
    if (!atEnd())
      fail("unexpected character after the top-level value");
    return value;
  }

 private:
  [[noreturn]] void failAt(std::size_t offset, const std::string& reason) const {
    throw JsonDecodingError(reason, offset);
  }
  [[noreturn]] void fail(const std::string& reason) const { failAt(pos_, reason); }

  bool atEnd() const { return pos_ >= text_.size(); }
  // Callers check atEnd() first: current() does no bounds check.
  char current() const { return text_[pos_]; }

  void skipSpace() {
    while (!atEnd() && isJsonSpace(current()))
      ++pos_;
  }

  // depth counts the containers entered, so a top-level array or object is level 1.
  JsonValue readValue(std::size_t depth) {
    if (atEnd())
      fail("unexpected end of input, expected a value");
    const char c = current();
    if (c == '{')
      return readObject(depth + 1);
    if (c == '[')
      return readArray(depth + 1);
    if (c == '"')
      return readQuotedText();
    // A ',' or closing bracket where a value belongs is refused, so [1,,2] and the trailing comma
    // in [1,] fail.
    if (isStructural(c))
      fail(std::string("unexpected '") + c + "', expected a value");
    return readUnquotedValue();
  }

  void enterContainer(std::size_t depth) const {
    // Exactly kMaxJsonDepth nested levels are accepted. The check runs before the bracket is
    // consumed, so the error offset points at that bracket.
    if (depth > kMaxJsonDepth)
      fail("arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }

  JsonValue readObject(std::size_t depth) {
    enterContainer(depth);
    ++pos_;  // '{'
    JsonValue::Object members;
    skipSpace();
    // Handles "{}" here because the loop below always reads a key first.
    if (!atEnd() && current() == '}') {
      ++pos_;
      return JsonValue::object(std::move(members));
    }
    // After a ',' the loop expects a key, so {"a":1,} fails at '}' with "expected an object key".
    for (;;) {
      skipSpace();
      std::string key = readKey();
      skipSpace();
      if (atEnd())
        fail("unexpected end of input, expected ':' after an object key");
      if (current() != ':')
        fail("expected ':' after an object key");
      ++pos_;
      skipSpace();
      // A repeated key keeps its first position and takes the last value.
      members.insertOrAssign(std::move(key), readValue(depth));
      skipSpace();
      if (atEnd())
        fail("unexpected end of input, expected ',' or '}' in an object");
      if (current() == ',') {
        ++pos_;
        continue;
      }
      if (current() == '}') {
        ++pos_;
        return JsonValue::object(std::move(members));
      }
      fail("expected ',' or '}' after an object member");
    }
  }

  JsonValue readArray(std::size_t depth) {
    enterContainer(depth);
    ++pos_;  // '['
    JsonValue::Array elements;
    skipSpace();
    if (!atEnd() && current() == ']') {
      ++pos_;
      return JsonValue::array(std::move(elements));
    }
    for (;;) {
      skipSpace();
      // The element is read at this container's depth, and readValue adds one only when the
      // element is itself a container.
      elements.push_back(readValue(depth));
      skipSpace();
      if (atEnd())
        fail("unexpected end of input, expected ',' or ']' in an array");
      if (current() == ',') {
        ++pos_;
        continue;
      }
      if (current() == ']') {
        ++pos_;
        return JsonValue::array(std::move(elements));
      }
      fail("expected ',' or ']' after an array element");
    }
  }

  std::string readKey() {
    if (atEnd())
      fail("unexpected end of input, expected an object key");
    const char c = current();
    if (c == '"')
      return readQuotedTextContent();
    if (isStructural(c))
      fail(std::string("unexpected '") + c + "', expected an object key");
    // An unquoted key is taken verbatim with no conversion: {true:1} has the text key "true".
    return std::string(readUnquotedToken());
  }

  JsonValue readQuotedText() { return JsonValue::text(readQuotedTextContent()); }

  std::string readQuotedTextContent() {
    ++pos_;  // opening quote
    std::string out;
    for (;;) {
      if (atEnd())
        fail("unexpected end of input inside a quoted text");
      const auto c = static_cast<unsigned char>(current());
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c == '\\') {
        readEscape(out);
      } else if (c < 0x20) {
        fail("control character inside a quoted text must be escaped");
      } else if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        ++pos_;
      } else {
        // Bytes of 0x80 and above are copied only as whole validated sequences, so the text stays
        // valid UTF-8.
        const std::size_t length = utf8SequenceLength(text_.substr(pos_));
        if (length == 0)
          fail("invalid UTF-8");
        out.append(text_.substr(pos_, length));
        pos_ += length;
      }
    }
  }

  void readEscape(std::string& out) {
    // Remembered so that escape errors point at the backslash rather than past it.
    const std::size_t escapeStart = pos_;
    ++pos_;  // backslash
    if (atEnd())
      fail("unexpected end of input inside an escape");
    const char e = current();
    ++pos_;
    switch (e) {
      case '"':
        out.push_back('"');
        return;
      case '\\':
        out.push_back('\\');
        return;
      case '/':
        out.push_back('/');
        return;
      case 'b':
        out.push_back('\b');
        return;
      case 'f':
        out.push_back('\f');
        return;
      case 'n':
        out.push_back('\n');
        return;
      case 'r':
        out.push_back('\r');
        return;
      case 't':
        out.push_back('\t');
        return;
      case 'u':
        break;
      default:
        failAt(escapeStart, "invalid escape sequence");
    }
    std::uint32_t codePoint = readHex4();
    if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
      failAt(escapeStart, "unpaired low surrogate in a \\u escape");
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
      if (text_.substr(pos_, 2) != "\\u")
        failAt(escapeStart, "high surrogate in a \\u escape is not followed by a low surrogate");
      pos_ += 2;
      const std::uint32_t low = readHex4();
      if (low < 0xDC00 || low > 0xDFFF)
        failAt(escapeStart, "high surrogate in a \\u escape is not followed by a low surrogate");
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, codePoint);
  }

  std::uint32_t readHex4() {
    // pos_ never exceeds the text's size, so the subtraction cannot wrap. A short tail fails
    // before the loop reads past the end.
    if (text_.size() - pos_ < 4)
      fail("unexpected end of input inside a \\u escape");
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = current();
      std::uint32_t digit = 0;
      if (h >= '0' && h <= '9') {
        digit = static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        digit = static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        digit = static_cast<std::uint32_t>(h - 'A' + 10);
      } else {
        fail("a \\u escape needs four hexadecimal digits");
      }
      // "00e9" builds 0, 0, 0xE, then 0xE9.
      value = value * 16 + digit;
      ++pos_;
    }
    return value;
  }

  std::string_view readUnquotedToken() {
    const std::size_t start = pos_;
    // A leading single quote is refused outright. A quote inside a token stays, so don't reads as
    // the text "don't".
    if (current() == '\'')
      fail("single-quoted texts are not accepted");
    while (!atEnd()) {
      const auto c = static_cast<unsigned char>(current());
      if (endsUnquotedToken(static_cast<char>(c)))
        break;
      if (c < 0x20 || c == 0x7F)
        fail("control character in an unquoted text");
      if (c == '\\')
        fail("backslash in an unquoted text (escapes need quotes)");
      if (c < 0x80) {
        ++pos_;
        continue;
      }
      const std::size_t length = utf8SequenceLength(text_.substr(pos_));
      if (length == 0)
        fail("invalid UTF-8");
      pos_ += length;
    }
    if (pos_ == start)
      fail("expected a value");
    return text_.substr(start, pos_ - start);
  }

  // A number keeps its characters as written; one beyond a double's range is refused.
  JsonValue readUnquotedValue() {
    // Kept so that an out-of-range error points at the start of the number.
    const std::size_t start = pos_;
    const std::string_view token = readUnquotedToken();
    if (token == "true")
      return JsonValue::boolean(true);
    if (token == "false")
      return JsonValue::boolean(false);
    if (token == "null")
      return JsonValue();
    // "1e999" fits the grammar but strictNumber refuses it, so reading fails. "1e-999" lies below
    // the double range, reads as zero and is accepted with its characters kept.
    if (isJsonNumber(token)) {
      if (!strictNumber(token))
        failAt(start, "number out of range");
      return JsonValue::number(std::string(token));
    }
    // Any other token, such as hello or TRUE, becomes a text.
    return JsonValue::text(std::string(token));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// Each call uses a fresh reader, so calls share no position or state.
JsonValue parseLenientJson(std::string_view text) {
  return LenientReader(text).readDocument();
}

std::string writeJson(const nlohmann::ordered_json& value) {
  return value.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace zentavo::client
