/*
 * Gives a watched application the default per-mode limits of its category, and converts its
 * settings to and from a JSON object. resetToCategory takes a work, relax and night limit from a
 * fixed table, where no value means no limit check-in in that mode. toJson and fromJson use one
 * key per field.
 */
#include "models/awareness/watched_app.h"

namespace pimble {

void WatchedApp::resetToCategory(AppCategory newCategory) {
  using Minutes = std::optional<std::int64_t>;
  struct Limits {
    Minutes work, relax, night;
  };
  Limits limits;
  // Work and other applications get no relax limit. Social gets the tightest limits: 20 minutes at
  // work and at night.
  switch (newCategory) {
    case AppCategory::work:
      limits = {90, std::nullopt, 60};
      break;
    case AppCategory::social:
      limits = {20, 45, 20};
      break;
    case AppCategory::video:
      limits = {30, 90, 45};
      break;
    case AppCategory::game:
      limits = {45, 120, 45};
      break;
    case AppCategory::other:
      limits = {45, std::nullopt, 45};
      break;
  }
  category = newCategory;
  // Resetting also turns the intention question off, whatever it was before.
  askIntention = false;
  workMinutes = limits.work;
  relaxMinutes = limits.relax;
  nightMinutes = limits.night;
}

Json WatchedApp::toJson() const {
  Json j = Json::object();
  writeField(j, "bundleID", bundleID);
  writeField(j, "name", name);
  writeField(j, "category", category);
  writeField(j, "isEnabled", isEnabled);
  writeField(j, "askIntention", askIntention);
  writeField(j, "workMinutes", workMinutes);
  writeField(j, "relaxMinutes", relaxMinutes);
  writeField(j, "nightMinutes", nightMinutes);
  return j;
}

// Only bundleID is required; without a name key, the bundle identifier is used as the name.
WatchedApp WatchedApp::fromJson(const Json& j) {
  requireObject(j);
  WatchedApp a;
  a.bundleID = readRequired<std::string>(j, "bundleID");
  a.name = a.bundleID;
  readField(j, "name", a.name);
  readField(j, "category", a.category);
  readField(j, "isEnabled", a.isEnabled);
  readField(j, "askIntention", a.askIntention);
  readField(j, "workMinutes", a.workMinutes);
  readField(j, "relaxMinutes", a.relaxMinutes);
  readField(j, "nightMinutes", a.nightMinutes);
  return a;
}

}  // namespace pimble
