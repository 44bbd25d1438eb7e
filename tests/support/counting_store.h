/*
 * Wraps MemoryPersistence so that each readCandidates and write call records the document's name
 * before passing the call on, which lets tests count accesses per document. forget clears both
 * logs between steps.
 */
#pragma once

// Documents in memory; every read and write is noted by name, in order.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "models/store/memory_persistence.h"

namespace pimble::testing {

class CountingStore : public MemoryPersistence {
 public:
  // Mutable because readCandidates is const but must still log.
  mutable std::vector<std::string> reads;
  std::vector<std::string> writes;

  int writeCount(const std::string& name) const {
    // Counts exact name matches; a name never written gives zero.
    return int(std::count(writes.begin(), writes.end(), name));
  }
  void forget() {
    reads.clear();
    writes.clear();
  }

 protected:
  void readCandidates(std::string_view name, const Accepts& accept) const override {
    reads.emplace_back(name);
    MemoryPersistence::readCandidates(name, accept);
  }
  void write(std::string_view name, const Json* document, const Accepts& decodes) override {
    writes.emplace_back(name);
    MemoryPersistence::write(name, document, decodes);
  }
};

}  // namespace pimble::testing
