#pragma once

#include "app/screens/item/CopyFeedback.h"
#include "app/screens/item/SummaryConfiguration.h"
#include "core/store/Item.h"
#include "core/store/MemoryLinks.h"

#include <QObject>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace quillbay::app {

class Clock;
class Settings;

// The item page without widgets: the item, the library's items its links and backlinks resolve
// among, the form shown (the kind's setting, shared by every item of that kind), the copy feedback
// and the page's texts. Lives on the main thread.
class DocumentState : public QObject {
  Q_OBJECT
public:
  // Each outliving the state: the settings that hold each kind's form, the clock that ends the copy
  // feedback.
  struct Services {
    Settings& settings;
    Clock& clock;
  };

  // The two faces of the mode switch.
  struct ModeLabel {
    const char* text;
    const char* symbol;
  };

  // What the content section shows. A skill header or a server file that does not decode falls back
  // to the raw file silently; the switch still reads the reading form.
  struct Content {
    enum class Form { memoryText, skill, serverSummary, raw };
    Form form = Form::raw;
    QString text;         // memory body, or the raw file
    QString description;  // skill
    QString markdown;     // skill
    SummaryConfiguration configuration;
  };

  DocumentState(quillbay::Item item, std::vector<quillbay::Item> items, Services services, QObject* parent = nullptr);

  const quillbay::Item& item() const { return item_; }
  const std::vector<quillbay::Item>& items() const { return items_; }
  // A newer copy of the item and the memories its links and backlinks reach now; changes nothing
  // when both equal what is held.
  void follow(quillbay::Item item, std::vector<quillbay::Item> items);

  // The setting that makes every item of a kind show its raw file.
  static const char* sourceKey(quillbay::Kind kind);
  // The kind's form, true for the raw file; follows the setting when anything else writes it.
  bool showsSource() const { return showsSource_; }
  void setShowsSource(bool source);

  // Reading form first.
  std::pair<ModeLabel, ModeLabel> modeLabels() const;
  // The item's file relative to its kind folder: "<name>.md", "<name>/SKILL.md" or "<name>.json".
  QString fileName() const;
  // The modification date: day, abbreviated month, year, hour and minute in pt_BR.
  QString modifiedText() const;
  static std::string dateText(quillbay::WallClock::time_point moment, const char* locale = "pt_BR");
  Content content() const;
  // A memory's links and backlinks in the reading form, a memory that links to itself under both;
  // empty for the raw file and other kinds. The pointers point into items() until the next change.
  quillbay::MemoryReferences references() const;

  // Writes the item's file text to the clipboard; `copied` follows whether that worked.
  void copy();
  bool copied() const { return feedback_.copied(); }

  // Counts the changes to what the page's column shows (the item, its memories, the form), so a
  // view draws the column again only when it moved, not for the copy feedback.
  unsigned revision() const { return revision_; }

signals:
  void changed();

private:
  void readForm();

  quillbay::Item item_;
  std::vector<quillbay::Item> items_;
  Services services_;
  CopyFeedback feedback_;
  bool showsSource_ = false;
  unsigned revision_ = 0;
};

}  // namespace quillbay::app
