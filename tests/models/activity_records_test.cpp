/*
 * Checks how activity records decode when keys are missing or out of range, and how durations turn
 * into text. Each AppSession and Intention is decoded from a partial JSON object through
 * decodeValue, so the expectations fix the fallback used for each absent or bad key. Whole
 * ActivityData texts go through decodeDocument, which must refuse any value of the wrong kind. The
 * DurationText cases fix rounding, clamping and plural forms with worked numbers.
 */
#include <gtest/gtest.h>

#include "models/awareness/activity_data.h"
#include "models/awareness/session_preset.h"
#include "models/time/duration_text.h"

namespace pimble {
namespace {

TEST(ActivityRecords, SessionsAndIntentionsFallBackPerKey) {
  // Taken in whole seconds, so the check holds even if the start time filled in during decoding is
  // itself cut to the second.
  const Date before = wholeSeconds(systemNow());
  const auto s = decodeValue<AppSession>(Json::parse(R"({"bundleID":"tv.example"})"));
  EXPECT_GE(s.startedAt, before);
  // With no lastCountedAt given, counting starts where the session started.
  EXPECT_EQ(s.lastCountedAt, s.startedAt);
  EXPECT_EQ(
      decodeValue<AppSession>(Json::parse(R"({"bundleID":"a","activeSeconds":-4})")).activeSeconds,
      0);
  // A given start with no lastCountedAt carries over to lastCountedAt as well.
  const auto counted = decodeValue<AppSession>(
      Json::parse(R"({"bundleID":"a","startedAt":"2026-01-01T10:00:00Z"})"));
  EXPECT_EQ(counted.lastCountedAt, *parseISO8601("2026-01-01T10:00:00Z"));

  // With only a bundle ID, the name falls back to the ID and the due time to 900 seconds, which is
  // 15 minutes × 60.
  const auto i = decodeValue<Intention>(Json::parse(R"({"bundleID":"tv.example"})"));
  EXPECT_EQ(i.appName, "tv.example");
  EXPECT_EQ(i.dueAtSeconds, 900);
  EXPECT_FALSE(i.visited);
  // Each decode that has no id generates a fresh one, so two decodes never share it.
  EXPECT_NE(i.id, decodeValue<Intention>(Json::parse(R"({"bundleID":"x"})")).id);
  // Zero minutes is raised to one, and the due time follows as 1 × 60 = 60.
  const auto shortOne = decodeValue<Intention>(Json::parse(R"({"bundleID":"x","minutes":0})"));
  EXPECT_EQ(shortOne.minutes, 1);
  EXPECT_EQ(shortOne.dueAtSeconds, 60);
  EXPECT_TRUE(
      decodeValue<Intention>(Json::parse(R"({"bundleID":"x","activeSeconds":30})")).visited);
  // A huge budget stays finite instead of overflowing minutes × 60.
  EXPECT_EQ(decodeValue<Intention>(Json::parse(R"({"bundleID":"x","minutes":9223372036854775807})"))
                .dueAtSeconds,
            9223372036854775807.0 * 60);

  // Each text holds one value the decoder can't take: an unknown status, a session with no fields,
  // a fractional count, a return target with only an ID, and a time that is no timestamp. Each
  // whole document must fail.
  for (const char* bad : {R"({"intention":{"bundleID":"x","status":"paused"}})",
                          R"({"sessions":{"a":{}}})", R"({"days":{"2026-01-01":{"checkIns":0.5}}})",
                          R"({"intention":{"bundleID":"x","returnTo":{"bundleID":"y"}}})",
                          R"({"askedAt":{"a":"yesterday"}})"})
    EXPECT_FALSE(decodeDocument<ActivityData>(bad)) << bad;
}

// An empty object decodes to the default ActivityData, and encoding omits optional fields that are
// absent.
TEST(ActivityRecords, EmptyOptionalsAreLeftOut) {
  EXPECT_EQ(decodeValue<ActivityData>(Json::object()), ActivityData{});
  const Json j =
      decodeValue<ActivityData>(Json::parse(R"({"intention":{"bundleID":"tv"}})")).toJson();
  EXPECT_FALSE(j.contains("bedtimeHandled") || j.contains("bedtimeSnoozedUntil"));
  EXPECT_FALSE(j["intention"].contains("returnTo"));
  EXPECT_EQ(SessionPreset::all().front(), (SessionPreset{"Netflix", 60}));
}

TEST(DurationTextForms, ShortAndCompact) {
  using DurationText::compact;
  using DurationText::shortText;
  // Seconds round down to whole minutes, with one minute as the least: 119 gives 1 min and 120
  // gives 2. A zero minute part is dropped, so 7200 gives 2 h but 5400 gives 1 h 30 min.
  const std::pair<double, const char*> cases[] = {
      {0, "1 min"},  {59, "1 min"},        {119, "1 min"}, {120, "2 min"},  {3599, "59 min"},
      {3600, "1 h"}, {5400, "1 h 30 min"}, {7200, "2 h"},  {-500, "1 min"}, {3900, "1 h 5 min"}};
  for (auto [seconds, text] : cases) EXPECT_EQ(shortText(seconds), text) << seconds;
  EXPECT_EQ(shortText(std::nan("")), "1 min");
  EXPECT_FALSE(shortText(1e300).empty());
  EXPECT_FALSE(shortText(-1e300).empty());

  // The compact form keeps zero and negative minutes as they are, and it only turns to hours once
  // there are any: 90 gives 1h30.
  EXPECT_EQ(compact(45), "45m");
  EXPECT_EQ(compact(0), "0m");
  EXPECT_EQ(compact(-5), "-5m");
  EXPECT_EQ(compact(120), "2h");
  EXPECT_EQ(compact(90), "1h30");
  EXPECT_FALSE(compact(INT64_MIN).empty());
  EXPECT_FALSE(compact(INT64_MAX).empty());
}

TEST(DurationTextForms, MinutesAsAListenerHearsThem) {
  using DurationText::minutes;
  // Only exactly one takes the singular, so 0 and -1 are plural. The optional word sits between
  // the count and the unit.
  EXPECT_EQ(minutes(1), "1 minute");
  EXPECT_EQ(minutes(2), "2 minutes");
  EXPECT_EQ(minutes(0), "0 minutes");
  EXPECT_EQ(minutes(-1), "-1 minutes");
  EXPECT_EQ(minutes(1, "more"), "1 more minute");
  EXPECT_EQ(minutes(15, "more"), "15 more minutes");
}

// Time spent shows a dash and is said "less than a minute" alike for every
// value short of a minute, a missing one included; past it both read the
// short form.
TEST(DurationTextForms, TimeSpentAsShownAndAsSaid) {
  using DurationText::spentText;
  using DurationText::spentWords;
  for (double none : {0.0, 59.9, -30.0, std::nan("")}) {
    EXPECT_EQ(spentText(none), "\u2014") << none;
    EXPECT_EQ(spentWords(none), "less than a minute") << none;
  }
  // From 60 seconds on, both forms follow shortText, as 3900 giving 1 h 5 min shows.
  EXPECT_EQ(spentText(60), "1 min");
  EXPECT_EQ(spentWords(3900), "1 h 5 min");
}

}  // namespace
}  // namespace pimble
