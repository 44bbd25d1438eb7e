/*
 * Picks idle behaviours from two independently timed tracks, an occasional one and a rare one,
 * each with a next-due time drawn at random from its gap range. Both due times are set lazily on
 * the first call, so nothing plays until a full gap has passed from then. A successful pick
 * records the behaviour and time; the time enforces the minimum spacing and the behaviour lets
 * choose avoid an immediate repeat.
 */
#include "companion/animator/idle_director.h"

#include <vector>

namespace pimble {
namespace {

double uniform(IdleDirector::Range range, std::mt19937_64& rng) {
  // An empty or inverted range, or a NaN bound, returns the lower bound rather than building an
  // invalid distribution: {5, 5} gives 5.
  if (!(range.upper > range.lower)) return range.lower;
  return std::uniform_real_distribution<double>(range.lower, range.upper)(rng);
}

}  // namespace

std::optional<IdleBehavior> IdleDirector::pick(const Context& context, std::mt19937_64& rng) {
  const bool slow = context.liveliness == Liveliness::calm || context.nightMode;
  const double slowFactor = slow ? 2 : 1;
  const double now = context.now;
  // Only the occasional gap is doubled for slow mode; slow mode skips surprises anyway.
  if (!nextOccasionalAt) nextOccasionalAt = now + uniform(occasionalGap, rng) * slowFactor;
  if (!nextRareAt) nextRareAt = now + uniform(rareGap, rng);
  // These early returns advance neither track, so a due behaviour waits until the user is back and
  // the spacing has passed.
  if (context.idleSeconds >= 480) return std::nullopt;
  if (lastAt && now - *lastAt < minimumSpacing) return std::nullopt;

  if (now >= *nextRareAt) {
    if (context.surprisesEnabled && !slow && context.idleSeconds < 60) {
      if (auto b = choose(rareIdleBehaviors, rng)) {
        nextRareAt = now + uniform(rareGap, rng);
        // A surprise also pushes the occasional track back, by an undoubled gap.
        nextOccasionalAt = now + uniform(occasionalGap, rng);
        last = b;
        lastAt = now;
        return b;
      }
    }
    // A due surprise that cannot play (disabled, slow, or user idle 60 s or more) is retried in 90
    // s instead of a full rare gap.
    nextRareAt = now + 90;
  }

  if (now < *nextOccasionalAt) return std::nullopt;
  nextOccasionalAt = now + uniform(occasionalGap, rng) * slowFactor;
  std::vector<IdleBehavior> candidates;
  // After 90 s without input only nod and yawn are offered; before that, every occasional
  // behaviour except nod.
  if (context.idleSeconds >= 90) {
    candidates = {IdleBehavior::nod, IdleBehavior::yawn};
  } else {
    for (IdleBehavior b : occasionalIdleBehaviors) {
      if (b != IdleBehavior::nod) candidates.push_back(b);
    }
  }
  if (context.nightMode) {
    // The occasional track has already advanced, so if night mode empties the list this slot
    // passes with nothing played.
    std::erase_if(candidates, [](IdleBehavior b) {
      return b == IdleBehavior::hum || b == IdleBehavior::miniStretch;
    });
  }
  auto b = choose(candidates, rng);
  if (b) {
    last = b;
    lastAt = now;
  }
  return b;
}

std::optional<IdleBehavior> IdleDirector::choose(std::span<const IdleBehavior> candidates,
                                                 std::mt19937_64& rng) const {
  std::vector<IdleBehavior> pool;
  for (IdleBehavior b : candidates) {
    // Drops the last pick; if that leaves nothing, as with a single candidate equal to it, the
    // full list is used so the repeat is allowed.
    if (!last || b != *last) pool.push_back(b);
  }
  if (pool.empty()) pool.assign(candidates.begin(), candidates.end());
  // Empty candidates return none here, before pool.size() - 1 could wrap around.
  if (pool.empty()) return std::nullopt;
  std::uniform_int_distribution<size_t> index(0, pool.size() - 1);
  return pool[index(rng)];
}

}  // namespace pimble
