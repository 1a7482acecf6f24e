/*
 * A widget by way of QLabel, defined entirely in its header.
 */
#pragma once
#include <QLabel>

namespace quillbay::app {

class CPart : public QLabel {};

}  // namespace quillbay::app
