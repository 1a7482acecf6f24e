/*
 * Keeps a working draft beside the original, so unsaved changes are a plain comparison of the two.
 * Edits flow one way: a title change may pass through setName(), which may rewrite the head of a
 * skill's body. save() hands a copy of the draft to the task runner, whose callbacks bring the
 * outcome back and emit changed(). Headings, labels and advice are computed from the draft when
 * asked for.
 */
#include "app/screens/editor/EditorState.h"

#include "core/store/ServerDefinition.h"
#include "core/support/Text.h"

#include <QPointer>

#include <unicode/numfmt.h>

#include <memory>

namespace quillbay::app {

using quillbay::Draft;
using quillbay::Item;
using quillbay::Kind;
using quillbay::ServerDefinition;

EditorState::EditorState(quillbay::Library library, Draft original, TaskRunner& tasks, QObject* parent)
    : QObject(parent), library_(std::move(library)), tasks_(tasks), original_(std::move(original)), draft_(original_) {}

void EditorState::setTitle(const std::string& title) {
  std::string old = std::exchange(draft_.title, title);
  if (draft_.version) return;
  // From "Outra" to "Outra Pauta", the name "outra" equals the slug of the old title, so it
  // becomes "outra-pauta"; the name "x" would stay.
  if (!draft_.name.empty() && draft_.name != ServerDefinition::slug(old)) return;
  // Going through setName() also carries the new name into a new skill's header.
  setName(ServerDefinition::slug(title));
}

void EditorState::setName(const std::string& name) {
  std::string old = std::exchange(draft_.name, name);
  if (draft_.kind != Kind::skills) return;
  // The closing newline makes the whole line match: with the old name "pdf", a header reading
  // "name: pdf-tools" is left alone.
  std::string before = "---\nname: " + old + "\n";
  if (draft_.body.starts_with(before)) draft_.body = "---\nname: " + name + "\n" + draft_.body.substr(before.size());
}

void EditorState::setBody(const std::string& body) { draft_.body = body; }

bool EditorState::showsTemplateMenu() const { return draft_.kind == Kind::mcps && !draft_.version; }

bool EditorState::templateMenuEnabled() const {
  for (std::string_view candidate : quillbay::serverTemplates)
    if (draft_.body == candidate) return true;
  return false;
}

void EditorState::chooseTemplate(std::size_t index) {
  // An index past the end changes nothing. The body is replaced whatever it holds, so callers ask
  // templateMenuEnabled() first.
  if (index < quillbay::serverTemplates.size()) draft_.body = std::string(quillbay::serverTemplates[index]);
}

std::string EditorState::heading() const {
  if (draft_.version) return "Editar " + draft_.name;
  switch (draft_.kind) {
    case Kind::memories: return "Nova memória";
    case Kind::skills: return "Nova skill";
    case Kind::mcps: return "Novo servidor MCP";
  }
  return {};
}

const char* EditorState::symbol() const {
  switch (draft_.kind) {
    case Kind::memories: return "note.text";
    case Kind::skills: return "square.stack.3d.up";
    case Kind::mcps: return "powerplug";
  }
  return "";
}

const char* EditorState::bodyLabel() const {
  switch (draft_.kind) {
    case Kind::memories: return "Markdown";
    case Kind::skills: return "SKILL.md";
    case Kind::mcps: return "Configuração JSON";
  }
  return "";
}

std::string EditorState::guidance(const char* locale) const {
  switch (draft_.kind) {
    case Kind::memories: {
      auto length = static_cast<int64_t>(quillbay::text::utf16Length(draft_.body));
      UErrorCode status = U_ZERO_ERROR;
      icu::Locale where = locale ? icu::Locale(locale) : icu::Locale::getDefault();
      std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(where, status));
      std::string digits;
      if (U_SUCCESS(status)) {
        icu::UnicodeString shown;
        format->format(length, shown);
        shown.toUTF8String(digits);
      } else {
        // Without a formatter the count is shown ungrouped: 1234 stays "1234".
        digits = std::to_string(length);
      }
      return digits + " / 200.000 caracteres";
    }
    case Kind::skills:
      return "Preencha description e mantenha name igual ao identificador. Os arquivos auxiliares serão preservados.";
    case Kind::mcps: return "Use nomes de variáveis em env ou tokenEnv. Nunca cole tokens, senhas ou chaves.";
  }
  return {};
}

EditorState::Field EditorState::initialFocus() const {
  if (draft_.version) return Field::body;
  return draft_.kind == Kind::memories ? Field::title : Field::name;
}

bool EditorState::cancel() {
  if (!hasChanges()) return true;
  // Stays set until keepEditing() clears it.
  confirmDiscard_ = true;
  return false;
}

void EditorState::save() {
  if (saving_) return;
  saving_ = true;
  // Cleared before changed(), so listeners see the save begin without the previous sentence.
  errorText_.reset();
  emit changed();
  tasks_.run(
      this,
      [library = library_, draft = draft_](std::stop_token) {
        // Runs on the captured copies and touches no member, so it can outlive this object.
        return library.save(draft.kind, draft.name, draft.title, draft.body, draft.version);
      },
      [this](Item item) {
        // The sheet may close and go away on this signal.
        QPointer<EditorState> alive(this);
        // saving_ is still true here, so a save() called by a listener does nothing.
        emit saved(item);
        if (!alive) return;
        saving_ = false;
        emit changed();
      },
      [this](const QString& description) {
        errorText_ = description.toStdString();
        saving_ = false;
        emit changed();
      });
}

}  // namespace quillbay::app
