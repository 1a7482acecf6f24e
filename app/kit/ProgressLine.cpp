/*
 * Sets a small spinner and a muted label side by side, and forwards the text to that label.
 */
#include "app/kit/ProgressLine.h"

#include "app/kit/Spinner.h"
#include "app/kit/TextStyle.h"
#include "app/kit/ToneLabel.h"

#include <QHBoxLayout>

namespace quillbay::app::kit {

// The label starts without a parent; adding it to the layout installed on this widget makes it a
// child, which is then deleted with it.
ProgressLine::ProgressLine(const QString& text, QWidget* parent)
    : QWidget(parent), label_(new ToneLabel(text, ToneLabel::Tone::muted)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new Spinner(Spinner::Size::small), 0, Qt::AlignVCenter);
  label_->setFont(textFont(TextStyle::body));
  layout->addWidget(label_, 0, Qt::AlignVCenter);
}

void ProgressLine::setText(const QString& text) { label_->setText(text); }
QString ProgressLine::text() const { return label_->text(); }

}  // namespace quillbay::app::kit
