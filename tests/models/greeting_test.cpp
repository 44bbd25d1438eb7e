/*
 * Tests GreetingDirector, which picks a line for a moment (launch, a return after some seconds
 * away, or a resolved reminder) from a context and a source of uniform draws, and records what it
 * showed in its memory. The helpers build Berlin dates in July 2026, scripted draw sequences and
 * contexts, so each case controls the time, the setting, the next break and every random choice.
 * The cases cover the spacing between lines, how the setting gates cheers, nudges and cute lines,
 * avoidance of recent lines, and how the memory decodes.
 */
#include <gtest/gtest.h>

#include <deque>

#include "models/character/greeting_director.h"
#include "models/character/greeting_lines.h"

namespace pimble {
namespace {

const Calendar berlin = Calendar::named("Europe/Berlin").value();

// Every date is in July 2026, so the first of the month records as the day 20260701.
Date at(int hour, int minute, int day = 1) {
  return *berlin.dateFrom(2026, 7, day, hour, minute);
}

// Draws from a fixed list, then 0.
GreetingDirector::Uniform draws(std::deque<double> values) {
  // The deque is captured by value and the lambda is mutable, so each call consumes its own copy,
  // and an empty list makes every draw 0.0.
  return [values]() mutable {
    if (values.empty()) return 0.0;
    const double v = values.front();
    values.pop_front();
    return v;
  };
}

GreetingDirector::Context context(Date now, TinyMessages setting = TinyMessages::greetings) {
  GreetingDirector::Context c;
  c.now = now;
  c.calendar = berlin;
  c.setting = setting;
  return c;
}

bool in(const std::vector<std::string>& table, const std::optional<std::string>& line) {
  return line && std::find(table.begin(), table.end(), *line) != table.end();
}

TEST(GreetingDirector, DayGreetingThenWelcomeBackWithSpacing) {
  GreetingDirector g;
  // With no greeting yet today, a 60-second absence at 7:30 still gets the early-morning day
  // greeting.
  const auto first = g.line(GreetingMoment::returned(60), context(at(7, 30)), draws({}));
  EXPECT_TRUE(in(GreetingLines::greeting(DayPart::earlyMorning), first));
  EXPECT_EQ(g.memory.lastGreetingDay, 20260701);
  EXPECT_EQ(g.memory.lastShownAt, at(7, 30));
  // Every line counts for the 2.5-hour spacing.
  EXPECT_FALSE(g.line(GreetingMoment::returned(7200), context(at(9, 59)), draws({})));
  // At 10:00 the spacing has passed, and since today was already greeted, the 2400-second return
  // gets a welcome back.
  const auto back = g.line(GreetingMoment::returned(2400), context(at(10, 0)), draws({}));
  EXPECT_TRUE(in(GreetingLines::welcomeBack(), back));
  EXPECT_EQ(g.memory.lastGreetingDay, 20260701);

  // 2:30 has no day part: a long absence still gets a welcome back.
  GreetingDirector night;
  EXPECT_TRUE(in(GreetingLines::welcomeBack(),
                 night.line(GreetingMoment::returned(2700), context(at(2, 30)), draws({}))));
  // No day greeting was given, so no day is recorded.
  EXPECT_FALSE(night.memory.lastGreetingDay);

  // A remembered time far in the future does not silence the character forever.
  GreetingDirector stale;
  stale.memory.lastShownAt = *berlin.dateFrom(9999, 1, 1);
  EXPECT_TRUE(stale.line(GreetingMoment::launch(), context(at(9, 0)), draws({})));
}

TEST(GreetingDirector, SettingsDecideCheersNudgesAndCuteLines) {
  // Each director has already greeted today, so no day greeting can stand in for the line under
  // test.
  auto greeted = [] {
    GreetingDirector g;
    g.memory.lastGreetingDay = 20260701;
    return g;
  };
  // Under these two settings nothing comes of a resolved reminder, a launch or a return, even with
  // a break ten minutes away.
  for (auto setting : {TinyMessages::off, TinyMessages::greetings}) {
    auto g = greeted();
    auto c = context(at(12, 0), setting);
    c.nextBreak = GreetingDirector::NextBreak{ReminderKind::water, at(12, 10)};
    EXPECT_FALSE(g.line(GreetingMoment::reminderResolved(ReminderKind::water), c, draws({})));
    EXPECT_FALSE(g.line(GreetingMoment::launch(), c, draws({})));
    EXPECT_FALSE(g.line(GreetingMoment::returned(1200), c, draws({})));
  }
  auto c = context(at(12, 0), TinyMessages::greetingsAndNudges);
  auto g = greeted();
  // A draw of 0.4 gives no cheer and 0.39 gives one, so the cut lies between them.
  EXPECT_FALSE(g.line(GreetingMoment::reminderResolved(ReminderKind::water), c, draws({0.4})));
  EXPECT_TRUE(in(GreetingLines::cheer(),
                 g.line(GreetingMoment::reminderResolved(ReminderKind::water), c, draws({0.39}))));

  c.nextBreak = GreetingDirector::NextBreak{ReminderKind::custom, at(12, 15)};  // exactly 900 s
  g = greeted();
  // A custom break fifteen minutes ahead nudges from the take-break table at a draw of 0.49, and
  // not at 0.5.
  EXPECT_TRUE(in(GreetingLines::nudge(ReminderKind::takeBreak),
                 g.line(GreetingMoment::returned(1200), c, draws({0.49}))));
  g = greeted();
  EXPECT_FALSE(g.line(GreetingMoment::returned(1200), c, draws({0.5})));  // cute is launch-only
  g = greeted();
  // The launch takes two draws here, 0.7 and then 0.2, and gives a cute line.
  EXPECT_TRUE(in(GreetingLines::cute(), g.line(GreetingMoment::launch(), c, draws({0.7, 0.2}))));
  c.nextBreak->at = c.now;  // already due: never nudges
  g = greeted();
  EXPECT_FALSE(g.line(GreetingMoment::returned(1200), c, draws({0.0})));

  auto blocked = context(at(12, 0));
  blocked.blocked = true;
  // A blocked context silences even a first launch.
  EXPECT_FALSE(GreetingDirector{}.line(GreetingMoment::launch(), blocked, draws({})));
}

TEST(GreetingDirector, RecentLinesAreAvoidedAndCapped) {
  GreetingDirector g;
  g.memory.lastGreetingDay = 20260701;
  // Four of the welcome-back lines are already recent, which leaves only one to choose.
  g.memory.recent = {"a", "b", "Welcome back!", "Oh hi, you're back", "Missed you a little"};
  EXPECT_EQ(g.line(GreetingMoment::returned(4000), context(at(12, 0)), draws({0.99})),
            "Hey, welcome back");
  EXPECT_EQ(g.line(GreetingMoment::returned(4000), context(at(15, 0)), draws({0.0})),
            "Welcome back!");  // every line recent: the whole table again
  // Five recent lines plus the two just shown make seven, and the cap of six drops the oldest,
  // "a".
  EXPECT_EQ(g.memory.recent.size(), 6u);
  EXPECT_EQ(g.memory.recent.front(), "b");
  EXPECT_EQ(g.memory.recent.back(), "Welcome back!");

  EXPECT_EQ(dayPart(0), DayPart::lateNight);
  EXPECT_EQ(dayPart(5), DayPart::earlyMorning);
  // An hour of 24 lies outside the day and has no part.
  EXPECT_EQ(dayPart(24), std::nullopt);

  // A seeded std::mt19937_64 can serve as the draw source.
  std::mt19937_64 rng(7);
  GreetingDirector seeded;
  EXPECT_TRUE(seeded.line(GreetingMoment::launch(), context(at(18, 0)), rng));
}

TEST(GreetingDirector, MemoryCoding) {
  // An empty object is refused, while a document with only "recent" decodes.
  EXPECT_FALSE(decodeDocument<GreetingDirector::Memory>("{}"));
  // Unknown keys are ignored, and an absent lastShownAt is left out of the JSON again.
  const auto m = decodeDocument<GreetingDirector::Memory>(R"({"recent":[],"extra":1})");
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, GreetingDirector::Memory{});
  EXPECT_FALSE(m->toJson().contains("lastShownAt"));
  // Every entry in "recent" must be a string.
  EXPECT_FALSE(decodeDocument<GreetingDirector::Memory>(R"({"recent":[1]})"));
}

}  // namespace
}  // namespace pimble
