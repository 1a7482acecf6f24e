#pragma once

#include "app/support/TaskRunner.h"
#include "core/library/Library.h"
#include "core/store/Draft.h"
#include "core/store/Item.h"

#include <QObject>

#include <optional>
#include <string>

namespace quillbay::app {

// The item editor without widgets: the working copy and how its fields follow each other, the
// template switch, the texts that depend on the kind, the cancel question and the save, which it
// hands to Library::save through the task runner. Only the store validates; nothing here refuses a
// draft. Lives on the main thread.
class EditorState : public QObject {
  Q_OBJECT
public:
  enum class Field { title, name, body };

  EditorState(quillbay::Library library, quillbay::Draft original, TaskRunner& tasks, QObject* parent = nullptr);

  const quillbay::Draft& original() const { return original_; }
  const quillbay::Draft& draft() const { return draft_; }
  bool hasChanges() const { return draft_ != original_; }
  bool isNew() const { return !original_.version.has_value(); }

  // A new item's identifier follows the title while it still is the slug of the title before the
  // change, or empty; a new skill's header name follows the identifier while it still reads the old one.
  void setTitle(const std::string& title);
  void setName(const std::string& name);
  void setBody(const std::string& body);

  // "Modelo": only for a new server, enabled while the body is exactly one of the templates.
  bool showsTemplateMenu() const;
  bool templateMenuEnabled() const;
  void chooseTemplate(std::size_t index);  // 0 HTTP, 1 local command

  std::string heading() const;
  const char* symbol() const;
  const char* bodyLabel() const;
  // Memories: the UTF-16 length of the body with the locale's grouping (none: ICU's default
  // locale), then " / 200.000 caracteres". Other kinds: their fixed advice.
  std::string guidance(const char* locale = nullptr) const;
  Field initialFocus() const;

  // Cancel: true when the sheet may close at once; otherwise the discard question is asked.
  bool cancel();
  bool confirmDiscard() const { return confirmDiscard_; }
  void keepEditing() { confirmDiscard_ = false; }

  // "Salvar": the draft as it is now goes to Library::save off the main thread; nothing while a
  // save runs. A refusal keeps the draft and holds the store's sentence until the next save; a
  // success emits saved once.
  void save();
  bool saving() const { return saving_; }
  const std::optional<std::string>& errorText() const { return errorText_; }

signals:
  // Saving started or ended, or the sentence changed.
  void changed();
  void saved(const quillbay::Item& item);

private:
  quillbay::Library library_;
  TaskRunner& tasks_;
  quillbay::Draft original_;
  quillbay::Draft draft_;
  std::optional<std::string> errorText_;
  bool confirmDiscard_ = false;
  bool saving_ = false;
};

}  // namespace quillbay::app
