/*
 * Declares read-only accessors for pools of strings: one picked by day part, one by reminder kind,
 * and three fixed pools.
 */
#pragma once

#include <string>
#include <vector>

#include "models/character/day_part.h"
#include "models/reminders/reminder_kind.h"

namespace pimble::GreetingLines {

const std::vector<std::string>& greeting(DayPart part);
const std::vector<std::string>& nudge(ReminderKind kind);
const std::vector<std::string>& welcomeBack();
const std::vector<std::string>& cheer();
const std::vector<std::string>& cute();

}  // namespace pimble::GreetingLines
