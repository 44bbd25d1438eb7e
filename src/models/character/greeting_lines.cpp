/*
 * Holds the fixed texts the character can say, grouped into tables by occasion: one per part of
 * the day, one per break kind, and single tables for welcome backs, cheers and cute lines. Each
 * table is a function-local static built on first use and returned by reference, so the director's
 * pointers into it stay valid. Tables hold two to four lines, and some lines end in an emoji
 * written as a Unicode escape.
 */
#include "models/character/greeting_lines.h"

namespace pimble::GreetingLines {

using Lines = std::vector<std::string>;

// The early-morning and morning tables share their first line, so saying it from one makes it
// recent for the other too.
const Lines& greeting(DayPart part) {
  static const Lines earlyMorning = {"Good morning \u2600\uFE0F", "You're up early!",
                                     "Early start today?", "Morning, early bird"};
  static const Lines morning = {"Good morning \u2600\uFE0F", "Morning! Ready when you are",
                                "Hi! New day, tiny adventures", "Good morning, hero"};
  static const Lines afternoon = {"Good afternoon", "Hi! Afternoon already",
                                  "Good afternoon \u2601\uFE0F", "Hey! How's the day going?"};
  static const Lines evening = {"Good evening", "Evening already?", "Good evening \U0001F319",
                                "Let's take it easy tonight"};
  static const Lines lateNight = {"Late night, huh? \U0001F319", "Still up? Go easy",
                                  "A late one tonight?", "Night owl mode \U0001F989"};
  switch (part) {
    case DayPart::earlyMorning:
      return earlyMorning;
    case DayPart::morning:
      return morning;
    case DayPart::afternoon:
      return afternoon;
    case DayPart::evening:
      return evening;
    // lateNight breaks out to the shared return below, which also covers any value outside the
    // enum's cases.
    case DayPart::lateNight:
      break;
  }
  return lateNight;
}

const Lines& nudge(ReminderKind kind) {
  static const Lines water = {"Water soon? \U0001F4A7", "A sip break is coming up"};
  static const Lines stretch = {"Stretch in a bit?", "Let's move a little soon"};
  static const Lines eyeRest = {"Eyes need a rest soon?", "A little eye break soon"};
  static const Lines posture = {"Comfy posture check soon", "Sit tall in a bit?"};
  static const Lines walk = {"A little walk soon?", "Let's wander a bit soon"};
  static const Lines takeBreak = {"A little break later?", "Break time soon"};
  switch (kind) {
    case ReminderKind::water:
      return water;
    case ReminderKind::stretch:
      return stretch;
    case ReminderKind::eyeRest:
      return eyeRest;
    case ReminderKind::posture:
      return posture;
    case ReminderKind::walk:
      return walk;
    // takeBreak and custom both get the general break lines, as does any value outside the cases.
    case ReminderKind::takeBreak:
    case ReminderKind::custom:
      break;
  }
  return takeBreak;
}

// These lines are offered after a return from an absence of at least 30 minutes.
const Lines& welcomeBack() {
  static const Lines lines = {"Welcome back!", "Oh hi, you're back", "Missed you a little",
                              "Hey, welcome back"};
  return lines;
}

// These lines follow a resolved reminder, when nudges are on.
const Lines& cheer() {
  static const Lines lines = {"That felt nice", "Tiny hero approved", "Good one!",
                              "Feels better, right?"};
  return lines;
}

// These lines are offered only at launch, when no nudge was chosen.
const Lines& cute() {
  static const Lines lines = {"I'm here", "Ready when you are", "Tiny hero mode",
                              "You've got this"};
  return lines;
}

}  // namespace pimble::GreetingLines
