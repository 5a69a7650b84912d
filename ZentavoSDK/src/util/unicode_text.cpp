/*
 * Implements lower-casing and canonical prefix tests on UTF-8 text by converting it to UTF-16 and
 * handing it to ICU. Each ICU call that writes UTF-16 goes through fillUtf16, which asks for the
 * length first and then fills a buffer of exactly that size. hasCanonicalPrefix chains toUtf16,
 * decomposed and isCharacterBoundary. Any ICU failure turns into an empty optional or false, never
 * an exception.
 */
#include "util/unicode_text.hpp"

#include <unicode/ubrk.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zentavo::sdk {
namespace {

// The bound is a quarter of int32_t's maximum, so casting the size to int32_t for ICU cannot
// overflow.
bool fitsIcu(std::size_t size) {
  return size <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4);
}

// Runs an ICU function that writes UTF-16 into a buffer: first to learn the length, then to fill.
template <class Fill>
std::optional<std::u16string> fillUtf16(Fill fill) {
  UErrorCode status = U_ZERO_ERROR;
  // Asking with a null buffer of capacity 0 makes ICU report U_BUFFER_OVERFLOW_ERROR along with
  // the needed length. That error is expected here, so only other failures give none.
  const int32_t length = fill(nullptr, 0, status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
    return std::nullopt;
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  // ICU functions do nothing when given a status that already holds a failure, so the overflow
  // error from the first call must be cleared.
  status = U_ZERO_ERROR;
  // The capacity equals the length, leaving no room for a terminator. ICU then reports a warning
  // rather than a failure, and std::u16string keeps its own terminator.
  fill(out.data(), length, status);
  if (U_FAILURE(status))
    return std::nullopt;
  return out;
}

std::optional<std::u16string> toUtf16(std::string_view utf8) {
  if (!fitsIcu(utf8.size()))
    return std::nullopt;
  // Ill-formed UTF-8 makes u_strFromUTF8 fail, so this returns none.
  return fillUtf16([utf8](UChar* dest, int32_t capacity, UErrorCode& status) {
    int32_t length = 0;
    u_strFromUTF8(dest, capacity, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    return length;
  });
}

std::optional<std::string> toUtf8(const std::u16string& utf16) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // This is the same two-pass pattern written out by hand, because u_strToUTF8 reports its length
  // through an out parameter rather than its return value.
  u_strToUTF8(nullptr, 0, &length, utf16.data(), static_cast<int32_t>(utf16.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
    return std::nullopt;
  std::string out(static_cast<std::size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), length, &length, utf16.data(), static_cast<int32_t>(utf16.size()),
              &status);
  if (U_FAILURE(status))
    return std::nullopt;
  return out;
}

std::optional<std::u16string> decomposed(const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  // The NFD instance is owned by ICU and must not be closed.
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  if (U_FAILURE(status))
    return std::nullopt;
  return fillUtf16([nfd, &text](UChar* dest, int32_t capacity, UErrorCode& error) {
    return unorm2_normalize(nfd, text.data(), static_cast<int32_t>(text.size()), dest, capacity,
                            &error);
  });
}

// Whether a character (grapheme cluster) ends at `offset` of `text`.
bool isCharacterBoundary(const std::u16string& text, std::size_t offset) {
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale selects the root rules, and the unique_ptr closes the iterator on every path.
  const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters(
      ubrk_open(UBRK_CHARACTER, "", text.data(), static_cast<int32_t>(text.size()), &status),
      &ubrk_close);
  if (U_FAILURE(status))
    return false;
  return ubrk_isBoundary(characters.get(), static_cast<int32_t>(offset)) != 0;
}

}  // namespace

std::optional<std::string> lowercased(std::string_view utf8) {
  const auto text = toUtf16(utf8);
  if (!text)
    return std::nullopt;
  const auto lower = fillUtf16([&text](UChar* dest, int32_t capacity, UErrorCode& status) {
    return u_strToLower(dest, capacity, text->data(), static_cast<int32_t>(text->size()), "",
                        &status);
  });
  if (!lower)
    return std::nullopt;
  return toUtf8(*lower);
}

bool hasCanonicalPrefix(std::string_view text, std::string_view prefix) {
  const auto text16 = toUtf16(text);
  const auto prefix16 = toUtf16(prefix);
  if (!text16 || !prefix16)
    return false;
  // Canonically equivalent characters have the same canonical decomposition, and character
  // boundaries do not move under it: the prefix's characters begin the text exactly when its
  // decomposition begins the text's and a character of the text ends where it does.
  const auto textNfd = decomposed(*text16);
  const auto prefixNfd = decomposed(*prefix16);
  if (!textNfd || !prefixNfd)
    return false;
  if (prefixNfd->size() > textNfd->size() ||
      textNfd->compare(0, prefixNfd->size(), *prefixNfd) != 0)
    return false;
  // For example, take text "é" as U+00E9 and prefix "e". The text decomposes to "e" plus U+0301,
  // so the prefix matches its first unit. Offset 1 sits before a combining mark and is not a
  // boundary, so the result is false. An empty prefix is true, since offset 0 is always a
  // boundary.
  return prefixNfd->size() == textNfd->size() || isCharacterBoundary(*textNfd, prefixNfd->size());
}

}  // namespace zentavo::sdk
