/*
 * Keeps each named document as its compact encoding in an in-memory map. A read offers the one
 * stored copy, and a write replaces it only when encoding succeeds.
 */
#include "models/store/memory_persistence.h"

namespace pimble {

void MemoryPersistence::readCandidates(std::string_view name, const Accepts& accept) const {
  if (const auto it = store_.find(name); it != store_.end()) accept(it->second);
}

void MemoryPersistence::write(std::string_view name, const Json* document, const Accepts&) {
  if (!document) return;
  auto bytes = dumpCompactDocument(*document);
  if (!bytes) return;
  store_.insert_or_assign(std::string(name), std::move(*bytes));
}

}  // namespace pimble
