#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app/kit/Palette.h"

namespace quillbay::app::kit {

// The user's colour-scheme choice, stored under the setting "appearance" as its raw value.
enum class Appearance { light, dark, system };

namespace appearance {

// In the order the choosers list them.
const QList<Appearance>& allCases();
QString raw(Appearance value);
// Exact raw values only: "Dark" or "" give none.
std::optional<Appearance> fromRaw(const QString& raw);
// What a stored setting means: anything that is not a raw value (or nothing) reads as system.
Appearance fromStored(const std::optional<QString>& stored);
// The scheme drawn for a choice, given what the desktop prefers.
Scheme resolve(Appearance value, Scheme desktop);

}  // namespace appearance

}  // namespace quillbay::app::kit
