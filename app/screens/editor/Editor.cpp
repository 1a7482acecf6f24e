/*
 * Builds the modal sheet for creating or editing a memory, skill or server. The fields write what
 * is typed into state_, which owns the draft, and refresh then draws guidance, errors and the
 * saving state back from it. A successful save comes back as the state's saved signal, which emits
 * didSave and accepts the dialog. The cancel button, Escape and closing the window all end in
 * cancel, which asks before unsaved changes are dropped.
 */
#include "app/screens/editor/Editor.h"

#include "app/kit/SchemeChange.h"
#include "app/kit/TextTint.h"
#include "app/support/Strings.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/AlertButtons.h"
#include "app/kit/Hairline.h"
#include "app/kit/Notice.h"
#include "app/kit/Palette.h"
#include "app/kit/PlainText.h"
#include "app/kit/SheetHeading.h"
#include "app/kit/Spinner.h"
#include "app/kit/Surface.h"
#include "app/kit/Symbols.h"
#include "app/kit/Text.h"
#include "app/kit/TextStyle.h"
#include "app/kit/Theme.h"
#include "app/screens/reader/WrappingLabel.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quillbay::app {

using quillbay::Draft;
using quillbay::Item;
using quillbay::Kind;

namespace {

// The body's card: the editor on a raised surface, with a vermilion border while it has the focus.
class BodyCard : public kit::RaisedSurface {
public:
  explicit BodyCard(QWidget* editor) : kit::RaisedSurface(12), editor_(editor) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(editor);
    // Focus events go to the editor and not to the card around it, so the card has to watch them
    // to know when its border changes.
    editor->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The event is only observed and still reaches the editor. update() paints later, when
    // hasFocus already gives the new answer.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
    return kit::RaisedSurface::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent* event) override {
    kit::RaisedSurface::paintEvent(event);
    if (!editor_->hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 2-point pen is centred on its path, so moving the path in by 1 keeps the border within the
    // card. The radius shrinks with it, from 12 to 11.
    QRectF card = QRectF(cardRect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(kit::withOpacity(kit::Color::vermilion(), 0.65), 2));
    painter.drawRoundedRect(card, 11, 11);
  }

private:
  QWidget* editor_;
};

// An existing item's identifier: one line, cut in the middle when the card is narrower than the
// name, so a long name never widens the sheet. The whole name is its tooltip.
class FixedName : public QLabel {
public:
  explicit FixedName(const QString& name) : name_(name) {
    setTextFormat(Qt::PlainText);
    setToolTip(kit::plainToolTip(name));
    setAccessibleName(name);
    // Together with the zero minimum width below, this makes the layout disregard the length of
    // the name when it sets the sheet's width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(name);
  }
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Cut from the stored name and not from the text shown, so the missing letters come back when
    // the label grows.
    setText(fontMetrics().elidedText(name_, Qt::ElideMiddle, contentsRect().width()));
  }

private:
  QString name_;
};

// A one-line text field without a frame, for the identity card.
QLineEdit* plainField(const QString& placeholder, const QString& name, const QFont& font) {
  auto* field = new QLineEdit;
  field->setPlaceholderText(placeholder);
  field->setAccessibleName(name);
  field->setFrame(false);
  field->setFont(font);
  // Without a frame, the focus ring that macOS draws around a line edit would outline a box that
  // is not there.
  field->setAttribute(Qt::WA_MacShowFocusRect, false);
  return field;
}

// The sheet's column is narrower than its 24-point margins by the cards' shadow margins, so a card's
// edges line up with the texts; everything that is not a card is inset by as much.
QMargins cardShadow() { return kit::RaisedSurface::shadowMargins(); }

// Margins belong to a layout and not to a single widget in it, hence the extra layout around each.
// Top and bottom stay 0, so the outer spacing alone sets the distance between rows.
void addInset(QBoxLayout* layout, QWidget* widget) {
  auto* row = new QVBoxLayout;
  row->setContentsMargins(cardShadow().left(), 0, cardShadow().right(), 0);
  row->addWidget(widget);
  layout->addLayout(row);
}

QFont serifTitle() {
  QFont font = kit::textFont(22, QFont::DemiBold);
  font.setFamilies({"DejaVu Serif", "serif"});
  // The hint lets Qt fall back to another serif font where neither family is installed.
  font.setStyleHint(QFont::Serif);
  return font;
}

}  // namespace

Editor::Editor(quillbay::Library library, Draft original, TaskRunner& runner, QWidget* parent)
    : QDialog(parent), state_(std::move(library), std::move(original), runner) {
  setWindowModality(Qt::WindowModal);
  setWindowTitle(kit::plainWindowTitle(qt(state_.heading())));
  setMinimumSize(560, 500);
  resize(680, 600);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Everything sits in one child widget, so refresh can disable all controls during a save while
  // the dialog itself stays enabled.
  content_ = new QWidget;
  outer->addWidget(content_);
  auto* layout = new QVBoxLayout(content_);
  // With a shadow margin of 10, for example, the column starts at 14; a card's visible edge and an
  // inset text then both lie at 24.
  layout->setContentsMargins(24 - cardShadow().left(), 24, 24 - cardShadow().right(), 24);
  layout->setSpacing(16);
  addInset(layout, new kit::SheetHeading(qt(state_.heading()), state_.symbol()));
  layout->addWidget(makeMetadata());
  // The stretch gives the body the height left over when the sheet grows.
  layout->addWidget(makeBodySection(), 1);
  notice_ = new kit::Notice(QString(), false);
  notice_->hide();
  addInset(layout, notice_);
  addInset(layout, makeActions());

  // Has to follow the make functions, which create the fields, the muted labels and the lock that
  // it colours.
  applyScheme();
  kit::onSchemeChange(this, [this] { applyScheme(); });
  // Connected after the widgets exist, since refresh uses the guidance, notice, spinner and
  // shortcut without checking for null.
  connect(&state_, &EditorState::changed, this, &Editor::refresh);
  connect(&state_, &EditorState::saved, this, [this](const Item& item) {
    // Sent before accept, so listeners receive the item before the dialog finishes. accept does
    // not pass through cancel, so no question is asked after a save.
    emit didSave(item);
    accept();
  });

  // The title field exists for memories only and the name field for new items only, so the state
  // must name a field that was built.
  switch (state_.initialFocus()) {
    case EditorState::Field::title: titleField_->setFocus(); break;
    case EditorState::Field::name: nameField_->setFocus(); break;
    case EditorState::Field::body: bodyEditor_->setFocus(); break;
  }
  // Fills in the guidance and the enabled states for the first time, before any signal has
  // arrived.
  refresh();
}

// Leaves titleField_ or nameField_ null when the item has no such field; other methods check for
// that before using them.
QWidget* Editor::makeMetadata() {
  auto* card = new kit::RaisedSurface(12);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 14, 16, 14);
  layout->setSpacing(12);
  const Draft& draft = state_.draft();
  if (draft.kind == Kind::memories) {
    titleField_ = plainField("Título da memória", "Título da memória", serifTitle());
    // Set before the signal is connected, so filling in the draft's title does not count as an
    // edit.
    titleField_->setText(qt(draft.title));
    // Typed or set through assistive technology alike.
    connect(titleField_, &QLineEdit::textChanged, this, &Editor::titleEdited);
    connect(titleField_, &QLineEdit::returnPressed, this, [this] { bodyEditor_->setFocus(); });
    layout->addWidget(titleField_);
    layout->addWidget(new kit::Hairline);
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  auto* label = new QLabel("Identificador");
  label->setFont(kit::textFont(kit::TextStyle::body));
  muted_.push_back(label);
  row->addWidget(label);
  QFont mono = kit::monospaced(kit::TextStyle::body);
  // The identifier of an existing item cannot be edited, so it is drawn as selectable text with a
  // lock. The lock's picture is set in applyScheme, because its colour depends on the scheme.
  if (!state_.isNew()) {
    auto* name = new FixedName(qt(draft.name));
    name->setFont(mono);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(name, 1);
    lock_ = new QLabel;
    lock_->setToolTip("O identificador é fixo");
    row->addWidget(lock_);
  } else {
    nameField_ = plainField("nome-do-item", "Identificador", mono);
    nameField_->setText(qt(draft.name));
    connect(nameField_, &QLineEdit::textChanged, this, &Editor::nameEdited);
    connect(nameField_, &QLineEdit::returnPressed, this, [this] { bodyEditor_->setFocus(); });
    row->addWidget(nameField_, 1);
  }
  layout->addLayout(row);
  return card;
}

QWidget* Editor::makeBodySection() {
  auto* section = new QWidget;
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(9);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(cardShadow().left(), 0, cardShadow().right(), 0);
  auto* label = new QLabel(state_.bodyLabel());
  label->setFont(kit::textFont(kit::TextStyle::headline));
  header->addWidget(label);
  header->addStretch();
  // Without the menu templateMenu_ stays null, which refresh allows for.
  if (state_.showsTemplateMenu()) {
    templateMenu_ = new QPushButton("Modelo");
    templateMenu_->setAutoDefault(false);
    // setMenu does not take ownership, so the button is made the menu's parent to delete it.
    auto* menu = new QMenu(templateMenu_);
    // The number passed on selects the template in the state, so these entries must follow the
    // order of the state's templates.
    connect(menu->addAction("HTTP"), &QAction::triggered, this, [this] { chooseTemplate(0); });
    connect(menu->addAction("Comando local (stdio)"), &QAction::triggered, this, [this] { chooseTemplate(1); });
    templateMenu_->setMenu(menu);
    header->addWidget(templateMenu_);
  }
  layout->addLayout(header);

  bodyEditor_ = new QTextEdit;
  // Pasted text loses its formatting, as the draft keeps plain characters only.
  bodyEditor_->setAcceptRichText(false);
  bodyEditor_->setFrameShape(QFrame::NoFrame);
  bodyEditor_->setFont(kit::monospaced(14));
  bodyEditor_->setAccessibleName(state_.bodyLabel());
  // The viewport fills its own background apart from the editor, so both are turned off to let the
  // card show through.
  bodyEditor_->viewport()->setAutoFillBackground(false);
  bodyEditor_->setAutoFillBackground(false);
  showBody();
  connect(bodyEditor_, &QTextEdit::textChanged, this, &Editor::bodyEdited);
  layout->addWidget(new BodyCard(bodyEditor_), 1);

  guidance_ = new QLabel;
  guidance_->setFont(kit::textFont(kit::TextStyle::callout));
  guidance_->setWordWrap(true);
  guidance_->setContentsMargins(cardShadow().left(), 0, cardShadow().right(), 0);
  muted_.push_back(guidance_);
  if (state_.draft().kind == Kind::memories) guidance_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(guidance_);
  return section;
}

QWidget* Editor::makeActions() {
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  progress_ = new kit::Spinner(kit::Spinner::Size::small);
  progress_->hide();
  row->addWidget(progress_);
  row->addStretch();
  cancelButton_ = new QPushButton("Cancelar");
  kit::ActionStyle::apply(cancelButton_, false);
  // Buttons in a QDialog are auto-default unless told otherwise, and Return in a one-line field
  // would press one. Here Return is meant to move on to the body.
  cancelButton_->setAutoDefault(false);
  connect(cancelButton_, &QPushButton::clicked, this, &Editor::cancel);
  row->addWidget(cancelButton_);
  saveButton_ = new QPushButton("Salvar");
  kit::ActionStyle::apply(saveButton_, true);
  saveButton_->setAutoDefault(false);
  saveButton_->setToolTip("Salvar (Ctrl+S)");
  connect(saveButton_, &QPushButton::clicked, this, &Editor::save);
  row->addWidget(saveButton_);
  // Kept in a member because refresh has to switch it off during a save.
  saveShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
  connect(saveShortcut_, &QShortcut::activated, this, &Editor::save);
  return actions;
}

// Colours of the scheme in use, again when it changes: text on the cards, the muted labels, the lock.
void Editor::applyScheme() {
  // Title and name may be null here, depending on the kind of item and on whether it is new.
  for (QWidget* field :
       {static_cast<QWidget*>(titleField_), static_cast<QWidget*>(nameField_), static_cast<QWidget*>(bodyEditor_)}) {
    if (!field) continue;
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, kit::Color::ink());
    palette.setColor(QPalette::PlaceholderText, kit::Color::muted());
    field->setPalette(palette);
  }
  for (QLabel* label : muted_) kit::setTextColour(label, kit::Color::muted());
  if (lock_) lock_->setPixmap(kit::Symbols::icon("lock", kit::Color::muted(), 14).pixmap(14, 14));
}

// Passes the title to the state, which may derive a new name from it. That name is then put into
// the name field, if there is one.
void Editor::titleEdited(const QString& title) {
  if (title.toStdString() == state_.draft().title) return;
  state_.setTitle(title.toStdString());
  // The state already holds the new name here, so the nameEdited call that setText triggers finds
  // it equal and returns. Updating the field first would make the suggestion look typed.
  if (nameField_ && nameField_->text() != qt(state_.draft().name)) nameField_->setText(qt(state_.draft().name));
  refresh();
}

void Editor::nameEdited(const QString& name) {
  // The name the title suggests comes back through the field: it is no edit of the name.
  if (name.toStdString() == state_.draft().name) return;
  // A copy and not a reference, since setName may rewrite the body and the old text is needed to
  // notice it.
  std::string body = state_.draft().body;
  state_.setName(name.toStdString());
  // Done only when the body really changed, because refilling the editor resets its cursor and
  // undo history.
  if (state_.draft().body != body) showBody();
  refresh();
}

// The document's own characters, its paragraph ends as line feeds: toPlainText() would also turn
// no-break spaces into spaces and line separators into line feeds, changing text the user never touched.
QString Editor::bodyText() const {
  QString text = bodyEditor_->document()->toRawText();
  // Qt separates paragraphs with U+2029: two lines a and b arrive as a, U+2029, b and leave as a,
  // line feed, b.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

// Copies the text one way, from the editor to the draft. Calling showBody from here would move the
// cursor at each keystroke.
void Editor::bodyEdited() {
  state_.setBody(bodyText().toStdString());
  refresh();
}

// The state changes the draft but not the editor, so the body has to be shown again explicitly.
void Editor::chooseTemplate(std::size_t index) {
  state_.chooseTemplate(index);
  showBody();
  refresh();
}

// Puts the draft's body into the editor, with the body's line spacing, without counting as an edit.
void Editor::showBody() {
  // Lasts to the end of the method, because the format merge below also changes the document and
  // would emit textChanged just as setPlainText does.
  QSignalBlocker quiet(bodyEditor_);
  bodyEditor_->setPlainText(qt(state_.draft().body));
  QTextCursor all(bodyEditor_->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat spacing;
  // Adds 4 pixels between lines. The spacing belongs to the text blocks, which setPlainText has
  // just replaced, so it is applied again on each call.
  spacing.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
  all.mergeBlockFormat(spacing);
}

// Draws everything that depends on the state and changes nothing in it, so it can be called after
// any edit, however often.
void Editor::refresh() {
  bool saving = state_.saving();
  content_->setEnabled(!saving);
  // The shortcut belongs to the dialog and not to content_, so disabling content_ does not stop
  // it: Ctrl+S could ask for a second save during the first.
  saveShortcut_->setEnabled(!saving);
  progress_->setVisible(saving);
  if (templateMenu_) templateMenu_->setEnabled(state_.templateMenuEnabled());
  guidance_->setText(qt(state_.guidance()));
  if (state_.errorText()) {
    notice_->setText(qt(*state_.errorText()));
    notice_->show();
  } else {
    notice_->hide();
  }
}

void Editor::save() { state_.save(); }

// Closes at once when the state agrees, otherwise asks. During a save it does nothing, so the
// sheet stays open until the result is known.
void Editor::cancel() {
  if (state_.saving()) return;
  if (state_.cancel()) {
    // Calls the base class by name, because this class's reject leads back to cancel and would
    // recurse without end.
    QDialog::reject();
    return;
  }
  // A second request to close while the question is open must not stack another one on top.
  if (discardQuestion_) return;
  discardQuestion_ = new QMessageBox(this);
  discardQuestion_->setWindowModality(Qt::WindowModal);
  discardQuestion_->setIcon(QMessageBox::Warning);
  discardQuestion_->setWindowTitle("Descartar alterações?");
  discardQuestion_->setText("Descartar alterações?");
  QPushButton* discard = discardQuestion_->addButton("Descartar", QMessageBox::DestructiveRole);
  // Return keeps the edit: only a deliberate click discards it.
  kit::styleAlertButtons(discardQuestion_, discardQuestion_->addButton("Continuar editando", QMessageBox::RejectRole));
  // The button is compared before the box is released. deleteLater is needed because this runs
  // inside a signal of that box, and clearing the pointer lets a later cancel ask again.
  connect(discardQuestion_, &QMessageBox::finished, this, [this, discard] {
    bool discarded = discardQuestion_->clickedButton() == discard;
    discardQuestion_->deleteLater();
    discardQuestion_ = nullptr;
    // Runs for either answer, before the sheet closes or typing goes on.
    state_.keepEditing();
    if (discarded) return QDialog::reject();
    // Back to typing: without a window manager to hand it back, the keyboard stays with no window.
    activateWindow();
  });
  // Returns immediately; the answer is handled in the finished handler above.
  discardQuestion_->open();
}

// QDialog calls this for Escape, which would otherwise close the sheet without a question.
void Editor::reject() { cancel(); }

void Editor::closeEvent(QCloseEvent* event) {
  // Refused first, so the window cannot close by itself; cancel hides it through QDialog::reject
  // once nothing would be lost.
  event->ignore();
  cancel();
}

void Editor::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kit::Color::paper()); }

}  // namespace quillbay::app
