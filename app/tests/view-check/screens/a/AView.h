/*
 * A direct QWidget subclass that final closes to further derivation.
 */
#pragma once
#include <QWidget>

namespace quillbay::app {

class AView final : public QWidget {};

}  // namespace quillbay::app
