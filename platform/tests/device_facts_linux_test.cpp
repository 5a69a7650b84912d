/*
 * Tests the Linux device-fact helpers with fixtures in temporary folders or fake environments: the
 * battery level from power-supply folders, locale codes from names and variables, capture device
 * counts from sysfs-style class folders, and the architecture and kernel version texts. The last
 * test runs against the real machine and checks only that the answers are plausible.
 */
#include "battery_linux.hpp"
#include "capture_devices_linux.hpp"
#include "locale_linux.hpp"
#include "process_info_linux.hpp"
#include "system_info_linux.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zentavo::platform {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryDirectory;

// Makes parent folders, so a fixture file can be written at any depth in one call.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// One power supply: its folder name and attribute files ("" leaves a file out).
struct Supply {
  std::string name;
  // Each text becomes the type, scope or capacity file. Capacity is written with a trailing
  // newline as the fixtures expect, and an empty text leaves the file out.
  std::string type;
  std::string scope;
  std::string capacity;
};

// A supply counts only if its type is Battery and its scope, when present, is System. Its capacity
// is divided by 100 and must lie from 0 to 100: 50 gives 0.5. BAT0 is chosen over BAT1 even though
// it is created second. When BAT0 holds 101 it is rejected and BAT1 at 0 gives 0.0. A Device-scope
// battery, a text that is not a number, a missing capacity and a missing type all give no level.
TEST(BatteryLevel, ComesFromTheFirstBatteryOfTheMachine) {
  struct Case {
    std::vector<Supply> supplies;
    std::optional<float> level;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{{"AC", "Mains", "", ""}}, std::nullopt},
      {{{"AC", "Mains", "", ""}, {"BAT0", "Battery", "", "50\n"}}, 0.5f},
      {{{"BAT1", "Battery", "", "80\n"}, {"BAT0", "Battery", "", "30\n"}}, 0.3f},
      {{{"hidpp_battery_0", "Battery", "Device", "90\n"}}, std::nullopt},
      {{{"BAT0", "Battery", "System", "100\n"}}, 1.0f},
      {{{"BAT0", "Battery", "", "101\n"}, {"BAT1", "Battery", "", "0\n"}}, 0.0f},
      {{{"BAT0", "Battery", "", "abc\n"}}, std::nullopt},
      {{{"BAT0", "Battery", "", ""}}, std::nullopt},
      {{{"BAT0", "", "", "40\n"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    TemporaryDirectory folder;
    for (const auto& supply : c.supplies) {
      fs::create_directories(folder.path() / supply.name);
      for (const auto& [file, text] : {std::pair{"type", supply.type},
                                       {"scope", supply.scope},
                                       {"capacity", supply.capacity}}) {
        if (!text.empty()) {
          writeText(folder.path() / supply.name / file, text);
        }
      }
    }
    EXPECT_EQ(detail::batteryLevelIn(folder.path()), c.level)
        << "case with " << c.supplies.size() << " supplies";
  }
  // A folder that does not exist gives no level and raises no error.
  EXPECT_EQ(detail::batteryLevelIn("/nonexistent/power_supply"), std::nullopt);
}

// level() reports -1.0 until monitoring is enabled, and also when no battery is found. A capacity
// of 64 then reads as 0.64.
TEST(LinuxBatteryTest, TheLevelIsKnownOnlyWhileMonitoring) {
  TemporaryDirectory folder;
  writeText(folder.path() / "BAT0" / "type", "Battery\n");
  writeText(folder.path() / "BAT0" / "capacity", "64\n");
  detail::LinuxBattery battery(folder.path());
  EXPECT_FALSE(battery.isMonitoringEnabled());
  EXPECT_EQ(battery.level(), -1.0f);
  battery.setMonitoringEnabled(true);
  EXPECT_TRUE(battery.isMonitoringEnabled());
  EXPECT_EQ(battery.level(), 0.64f);
  EXPECT_EQ(detail::LinuxBattery(folder.path() / "none").level(), -1.0f);
}

// parseLocaleName drops the codeset after '.' and the modifier after '@', accepts '-' as the
// separator, lowercases the language and uppercases the region. The language must be two or three
// letters and the region two letters or three digits. So en_USA keeps only en, while e1_US,
// english_US, C, C.UTF-8 and POSIX give no codes.
TEST(LocaleName, GivesLanguageAndRegionCodes) {
  using Codes = detail::LocaleCodes;
  const std::pair<std::string, Codes> cases[] = {
      {"en_US.UTF-8", {"en", "US"}},
      {"de_DE@euro", {"de", "DE"}},
      {"fr_CA.ISO-8859-1@x", {"fr", "CA"}},
      {"pt_br", {"pt", "BR"}},
      {"EN_gb", {"en", "GB"}},
      {"es_419.UTF-8", {"es", "419"}},
      {"en-US", {"en", "US"}},
      {"ast_ES", {"ast", "ES"}},
      {"en", {"en", std::nullopt}},
      {"en.UTF-8", {"en", std::nullopt}},
      {"sr_RS@latin", {"sr", "RS"}},
      {"en_USA", {"en", std::nullopt}},
      {"C", {}},
      {"C.UTF-8", {}},
      {"POSIX", {}},
      {"", {}},
      {"e1_US", {}},
      {"english_US", {}},
  };
  for (const auto& [name, codes] : cases) {
    EXPECT_EQ(detail::parseLocaleName(name), codes) << name;
  }
}

// LC_ALL is read before LC_MESSAGES, and LC_MESSAGES before LANG. A set LC_ALL of C gives no codes
// instead of falling through to LANG, and LC_CTYPE is never consulted.
TEST(LinuxLocaleTest, TheFirstSetVariableOfLcAllLcMessagesAndLangCounts) {
  using Environment = std::map<std::string, std::string>;
  const std::pair<Environment, detail::LocaleCodes> cases[] = {
      {{{"LANG", "en_US.UTF-8"}}, {"en", "US"}},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_AT"}}, {"de", "AT"}},
      {{{"LANG", "en_US"}, {"LC_MESSAGES", "de_AT"}, {"LC_ALL", "fr_FR"}}, {"fr", "FR"}},
      {{{"LANG", "en_US"}, {"LC_ALL", "C"}}, {}},
      {{{"LC_CTYPE", "en_US"}}, {}},
      {{}, {}},
  };
  for (const auto& [variables, codes] : cases) {
    detail::LinuxLocale locale([&variables](const char* name) -> std::optional<std::string> {
      const auto it = variables.find(name);
      return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    EXPECT_EQ(locale.languageCode(), codes.language);
    EXPECT_EQ(locale.regionCode(), codes.region);
  }
}

// A sysfs fixture: class folders whose entries are folders, a video node's "device" pointing to
// its parent device's folder as the kernel's link does.
struct CaptureCase {
  std::string name;
  std::map<std::string, std::string> videoNodes;  // node name -> parent device ("" for none)
  std::vector<std::string> soundEntries;
  // The count expected: distinct video parent devices and parentless video nodes, plus sound cards
  // that have a capture PCM.
  int expected;
};

// Nodes named video<N> count once for each distinct parent device, and each node without a parent
// counts on its own. v4l-subdev and radio nodes are ignored. A sound card counts once when it has
// a well-formed pcmC<card>D<device>c entry, so pcmC0D0c, pcmC0D1c and pcmC2D0c give 2, while
// pcmC3D0, pcmCxD0c, pcmC4Dc and pcmD0c are skipped.
TEST(LinuxCaptureDevicesTest, CountsDevicesNotNodes) {
  const std::string webcam = "pci0000:00/usb1/1-1/1-1:1.0";
  const std::string otherCam = "pci0000:00/usb1/1-2/1-2:1.0";
  const CaptureCase cases[] = {
      {"nothing", {}, {}, 0},
      {"a webcam with its metadata node and a microphone",
       {{"video0", webcam}, {"video1", webcam}},
       {"card0", "controlC0", "pcmC0D0c", "pcmC0D0p", "hwC0D0", "timer"},
       2},
      {"two webcams and a card that only plays",
       {{"video0", webcam}, {"video1", webcam}, {"video2", otherCam}, {"video3", otherCam}},
       {"card1", "controlC1", "pcmC1D0p", "pcmC1D3p"},
       2},
      {"nodes without a parent count alone; other node kinds do not count",
       {{"video0", ""}, {"video1", ""}, {"video12", ""}, {"v4l-subdev0", webcam}, {"radio0", ""}},
       {},
       3},
      {"a card counts once however many capture PCMs it has",
       {},
       {"pcmC0D0c", "pcmC0D1c", "pcmC2D0c", "pcmC3D0", "pcmCxD0c", "pcmC4Dc", "pcmD0c", "seq"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory sys;
    // The helper is given the class folder, and the devices folder that links point into sits
    // beside it, as in sysfs.
    const auto classes = sys.path() / "class";
    for (const auto& [node, parent] : c.videoNodes) {
      const auto folder = classes / "video4linux" / node;
      fs::create_directories(folder);
      if (!parent.empty()) {
        fs::create_directories(sys.path() / "devices" / parent);
        // Nodes that share a parent get links to the same folder, which is how the test makes them
        // count as one device.
        fs::create_directory_symlink(sys.path() / "devices" / parent, folder / "device");
      }
    }
    for (const auto& entry : c.soundEntries)
      fs::create_directories(classes / "sound" / entry);
    EXPECT_EQ(detail::LinuxCaptureDevices(classes).deviceCount(), c.expected);
  }
  // Class folders that exist but hold nothing also give 0.
  TemporaryDirectory empty;
  fs::create_directories(empty.path() / "video4linux");
  fs::create_directories(empty.path() / "sound");
  EXPECT_EQ(detail::LinuxCaptureDevices(empty.path()).deviceCount(), 0);
}

// amd64 becomes x86_64, aarch64 becomes arm64, i686 becomes i386 and armv7l becomes armv7. x86_64
// and riscv64 are kept as they are, and an empty name gives none.
TEST(ArchitectureName, UsesTheUsualShortNames) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"x86_64", "x86_64"}, {"amd64", "x86_64"},    {"aarch64", "arm64"}, {"i686", "i386"},
      {"armv7l", "armv7"},  {"riscv64", "riscv64"}, {"", std::nullopt},
  };
  for (const auto& [machine, name] : cases) {
    EXPECT_EQ(detail::architectureNameOf(machine), name) << machine;
  }
}

// Nonempty parts are joined with single spaces and empty parts are skipped, so three empty parts
// give an empty text.
TEST(OperatingSystemVersionText, JoinsTheKernelsNames) {
  EXPECT_EQ(detail::operatingSystemVersionText("Linux", "6.1.0-18-amd64", "#1 SMP"),
            "Linux 6.1.0-18-amd64 #1 SMP");
  EXPECT_EQ(detail::operatingSystemVersionText("Linux", "", "#1"), "Linux #1");
  EXPECT_EQ(detail::operatingSystemVersionText("", "", ""), "");
}

// Only properties that hold on any Linux host are checked: some memory, at least one processor, a
// version text starting with "Linux ", and a machine name with no embedded NUL whose architecture
// name matches architectureNameOf.
TEST(LinuxSystemFacts, AnswerFromTheRunningSystem) {
  const detail::LinuxProcessInfo process;
  EXPECT_GT(process.physicalMemory(), 0u);
  EXPECT_GE(process.processorCount(), 1);
  EXPECT_EQ(process.operatingSystemVersionString().rfind("Linux ", 0), 0u);

  const detail::LinuxSystemInfo system;
  EXPECT_FALSE(system.machine().empty());
  EXPECT_EQ(system.machine().find('\0'), std::string::npos);
  EXPECT_EQ(system.architectureName(), detail::architectureNameOf(system.machine()));
}

}  // namespace
}  // namespace zentavo::platform
