#pragma once

#include <cstdio>
#include <string>

namespace zentavo::core::detail {

// Writes `line` plus a line end to `out` in one piece and flushes it, holding the stream's lock
// throughout, so that lines written by several threads (or by other users of the same stream)
// never interleave.
inline void writeWholeLine(std::FILE* out, std::string line) {
  line.push_back('\n');
  flockfile(out);
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
  funlockfile(out);
}

}  // namespace zentavo::core::detail
