#pragma once

#include "store/Draft.h"

#include <optional>
#include <string>

// The item editor's rules, without widgets: the working copy and how its fields follow each other,
// the template switch, the texts that depend on the kind, and the save and cancel states. Only
// Library::save validates; nothing here refuses a draft.
class EditorState {
public:
  enum class Field { title, name, body };

  explicit EditorState(quillbay::Draft original);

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

  // Saving: the copy handed to the store, then its failure sentence or the end of the sheet.
  quillbay::Draft startSave();
  void saveFailed(std::string sentence);
  void saveEnded() { saving_ = false; }
  bool saving() const { return saving_; }
  const std::optional<std::string>& errorText() const { return errorText_; }

private:
  quillbay::Draft original_;
  quillbay::Draft draft_;
  std::optional<std::string> errorText_;
  bool confirmDiscard_ = false;
  bool saving_ = false;
};
