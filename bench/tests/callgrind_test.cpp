/*
 * Checks that dumpInstructions reads only the dump whose trigger names the request, and that it
 * prefers totals over summary.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "callgrind.hpp"

namespace zentavo::bench {
namespace {

constexpr const char* kDump =
    "# callgrind format\n"
    "version: 1\n"
    "creator: callgrind-3.19.0\n"
    "pid: 4242\n"
    "part: 2\n"
    "desc: Timerange: Basic block 100 - 900\n"
    "desc: Trigger: Client Request: sdk-pass\n"
    "positions: line\n"
    "events: Ir\n"
    "summary: 123456\n"
    "fl=(1) x.cpp\n"
    "fn=(1) f\n"
    "0 123456\n"
    "totals: 123457\n";

TEST(CallgrindDumpTest, ReadsTheTotalOfTheNamedDumpOnly) {
  struct Case {
    std::string text;
    std::string name;
    std::optional<std::uint64_t> expected;
  };
  // The same dump cut just before its totals line, so only summary can give a count.
  const std::string withoutTotals = std::string(kDump).substr(0, std::string(kDump).find("totals"));
  // Expected results: the named dump gives its totals; bare-post and the prefix sdk match nothing;
  // without totals the summary is used; a dump triggered by program termination is ignored; totals
  // that are not a number give no count.
  const std::vector<Case> cases = {
      {kDump, "sdk-pass", 123457},
      {kDump, "bare-post", std::nullopt},
      {kDump, "sdk", std::nullopt},
      {withoutTotals, "sdk-pass", 123456},
      {"desc: Trigger: Program termination\nsummary: 99\ntotals: 99\n", "sdk-pass", std::nullopt},
      {"desc: Trigger: Client Request: sdk-pass\ntotals: many\n", "sdk-pass", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dumpInstructions(c.text, c.name), c.expected) << c.name << " in " << c.text;
}

}  // namespace
}  // namespace zentavo::bench
