/*
 * Derives Panel from QFrame, which makes BView a widget indirectly.
 */
#pragma once
#include <QFrame>

namespace quillbay::app {

class Panel : public QFrame {};

}  // namespace quillbay::app
