/*
 * Turns the colour-scheme choice into its stored text and back, and into the scheme to draw; a
 * stored setting passes through fromStored to fromRaw, which compares it with raw of each listed
 * value.
 */
#include "app/kit/Appearance.h"

namespace quillbay::app::kit {

namespace appearance {

const QList<Appearance>& allCases() {
  static const QList<Appearance> cases{Appearance::light, Appearance::dark, Appearance::system};
  return cases;
}

QString raw(Appearance value) {
  switch (value) {
    case Appearance::light: return QStringLiteral("light");
    case Appearance::dark: return QStringLiteral("dark");
    case Appearance::system: break;
  }
  return QStringLiteral("system");
}

// Searches allCases, so a value missing from that list could be written by raw but would read back
// as none, and as system through fromStored.
std::optional<Appearance> fromRaw(const QString& text) {
  for (Appearance value : allCases())
    if (raw(value) == text) return value;
  return std::nullopt;
}

Appearance fromStored(const std::optional<QString>& stored) {
  if (!stored) return Appearance::system;
  return fromRaw(*stored).value_or(Appearance::system);
}

Scheme resolve(Appearance value, Scheme desktop) {
  switch (value) {
    case Appearance::light: return Scheme::light;
    case Appearance::dark: return Scheme::dark;
    case Appearance::system: break;
  }
  return desktop;
}

}  // namespace appearance

}  // namespace quillbay::app::kit
