/*
 * Holds one item and works out what its page shows, with no widget involved. The chosen form lives
 * in the settings: a write goes there, comes back through the settings' signal and is read again,
 * so a change made elsewhere takes the same path. Changes to the item, its neighbours or the form
 * raise the revision before `changed` is emitted; the copy feedback emits `changed` alone.
 */
#include "app/screens/item/DocumentState.h"

#include "app/support/Settings.h"
#include "app/support/Strings.h"
#include "core/store/SkillDocument.h"
#include "core/support/Format.h"

#include <QClipboard>
#include <QGuiApplication>

#include <chrono>

namespace quillbay::app {

using quillbay::Item;
using quillbay::Kind;

namespace {

std::string fileNameOf(const Item& item) {
  switch (item.kind) {
    case Kind::memories: return item.name + ".md";
    case Kind::skills: return item.name + "/SKILL.md";
    case Kind::mcps: return item.name + ".json";
  }
  return item.name;
}

}  // namespace

DocumentState::DocumentState(Item item, std::vector<Item> items, Services services, QObject* parent)
    : QObject(parent),
      item_(std::move(item)),
      items_(std::move(items)),
      services_(services),
      feedback_(services.clock) {
  readForm();
  // Forwarded without raising the revision, so a view can tell that the column need not be drawn
  // again.
  connect(&feedback_, &CopyFeedback::copiedChanged, this, &DocumentState::changed);
  connect(&services_.settings, &Settings::changed, this, [this](const QString& key) {
    if (key != sourceKey(item_.kind)) return;
    // The setting may be written with the value it had; comparing before and after avoids a
    // needless redraw.
    bool before = showsSource_;
    readForm();
    if (showsSource_ == before) return;
    ++revision_;
    emit changed();
  });
}

void DocumentState::readForm() { showsSource_ = services_.settings.flag(sourceKey(item_.kind)); }

void DocumentState::follow(Item item, std::vector<Item> items) {
  if (item == item_ && items == items_) return;
  item_ = std::move(item);
  items_ = std::move(items);
  readForm();  // a copy of another kind reads that kind's form
  ++revision_;
  emit changed();
}

const char* DocumentState::sourceKey(Kind kind) {
  switch (kind) {
    case Kind::memories: return "showMemorySource";
    case Kind::skills: return "showSkillSource";
    case Kind::mcps: return "showServerSource";
  }
  return "";
}

// The field is not touched here: it follows when the settings report the change.
void DocumentState::setShowsSource(bool source) { services_.settings.setValue(sourceKey(item_.kind), source); }

std::pair<DocumentState::ModeLabel, DocumentState::ModeLabel> DocumentState::modeLabels() const {
  if (item_.kind == Kind::mcps) return {{"Resumo", "list.bullet"}, {"JSON", "curlybraces"}};
  return {{"Leitura", "book"}, {"Markdown", "chevron.left.forwardslash.chevron.right"}};
}

QString DocumentState::fileName() const { return qt(fileNameOf(item_)); }

QString DocumentState::modifiedText() const { return qt(dateText(item_.modified)); }

std::string DocumentState::dateText(quillbay::WallClock::time_point moment, const char* locale) {
  return quillbay::format::date(moment, "yMMMdjm", locale);
}

DocumentState::Content DocumentState::content() const {
  Content shown;
  if (!showsSource_) {
    switch (item_.kind) {
      case Kind::memories:
        shown.form = Content::Form::memoryText;
        shown.text = qt(item_.body);
        return shown;
      case Kind::skills:
        // A header that cannot be parsed throws, and the empty handler lets control leave the
        // switch for the raw form below.
        try {
          quillbay::SkillDocument document(item_.body);
          shown.form = Content::Form::skill;
          shown.description = qt(document.description());
          shown.markdown = qt(document.markdown());
          return shown;
        } catch (const std::exception&) {
        }
        break;
      case Kind::mcps:
        if (auto configuration = SummaryConfiguration::decode(item_.body)) {
          shown.form = Content::Form::serverSummary;
          shown.configuration = *configuration;
          return shown;
        }
        break;
    }
  }
  // Reached when the source is asked for, and when a skill or server does not decode.
  shown.form = Content::Form::raw;
  shown.text = qt(item_.source());
  return shown;
}

quillbay::MemoryReferences DocumentState::references() const {
  if (item_.kind != Kind::memories || showsSource_) return {};
  // The result points into items_, so it must be used before follow() replaces that vector.
  return quillbay::memoryReferences(item_, items_, quillbay::SelfLink::counted);
}

void DocumentState::copy() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  QString text = qt(item_.source());
  // Emptying the clipboard first means the comparison below cannot succeed on text left from an
  // earlier copy.
  clipboard->clear();
  clipboard->setText(text);
  feedback_.setCopied(clipboard->text() == text);
}

}  // namespace quillbay::app
