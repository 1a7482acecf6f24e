/*
 * Reads and writes one per-user QSettings store and emits changed(key) after a real change. Each
 * write is synced before the signal, so whoever reacts to it finds the new value already stored.
 */
#include "app/support/Settings.h"

namespace quillbay::app {

Settings::Settings(QObject* parent)
    : QObject(parent), store_(QSettings::NativeFormat, QSettings::UserScope, "Quillbay", "Quillbay") {}

QVariant Settings::value(const QString& key, const QVariant& fallback) const { return store_.value(key, fallback); }

QString Settings::text(const QString& key, const QString& fallback) const {
  QVariant stored = store_.value(key);
  // Only a missing key gives the fallback; a stored empty text is returned as it is.
  return stored.isValid() ? stored.toString() : fallback;
}

bool Settings::flag(const QString& key, bool fallback) const {
  QVariant stored = store_.value(key);
  // A value reloaded from a text file may be the string "false", which toBool() reads as false.
  return stored.isValid() ? stored.toBool() : fallback;
}

void Settings::setValue(const QString& key, const QVariant& value) {
  // A missing key reads as an invalid QVariant, so without contains() storing an invalid value
  // there would look unchanged.
  if (store_.contains(key) && store_.value(key) == value) return;
  store_.setValue(key, value);
  store_.sync();
  emit changed(key);
}

void Settings::remove(const QString& key) {
  if (!store_.contains(key)) return;
  store_.remove(key);
  store_.sync();
  emit changed(key);
}

}  // namespace quillbay::app
