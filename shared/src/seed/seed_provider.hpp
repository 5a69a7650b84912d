#pragma once
// SeedProvider: a way for a platform to hand the core a device seed and its digest. Declared for
// platform layers; the core itself neither implements nor calls it.

#include <string>

#include "common/models/seed.hpp"

namespace zentavo::core {

class SeedProvider {
 public:
  virtual ~SeedProvider() = default;

  virtual Seed retrieveSeedFile() = 0;
  virtual std::string generateHashString(const std::string& seed) = 0;
};

}  // namespace zentavo::core
