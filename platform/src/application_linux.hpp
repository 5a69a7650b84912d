#pragma once

// The Linux open-URL test: the host application must declare the URL's scheme among the schemes
// that it queries (its bundle's "LSApplicationQueriesSchemes"), and an installed desktop entry in
// the XDG data folders must declare "x-scheme-handler/<scheme>". Nothing is run.

#include "file_manager_linux.hpp"
#include "zentavo/platform/application.hpp"
#include "zentavo/platform/bundle.hpp"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace zentavo::platform::detail {

// The XDG data folders, most important first: $XDG_DATA_HOME (else $HOME/.local/share), then each
// folder of $XDG_DATA_DIRS (else /usr/local/share and /usr/share). Relative entries are ignored.
std::vector<std::filesystem::path> xdgDataFolders(const EnvironmentLookup& environment);

// Whether a desktop entry under the "applications" folder of one of dataFolders (most important
// first) makes an installed application that opens URLs of scheme. An entry hides the entries of
// the same desktop-file name in less important folders, so a hidden one deletes them.
bool installedApplicationOpensScheme(const std::vector<std::filesystem::path>& dataFolders,
                                     std::string_view scheme);

class LinuxApplication final : public Application {
 public:
  LinuxApplication(std::shared_ptr<const Bundle> bundle, EnvironmentLookup environment);

  bool canOpenURL(const Url& url) const override;

 private:
  const std::shared_ptr<const Bundle> bundle_;
  const EnvironmentLookup environment_;
};

}  // namespace zentavo::platform::detail
