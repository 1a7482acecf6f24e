/*
 * A plain QObject subclass, not a widget, included by BView.cpp.
 */
#pragma once
#include <QObject>

namespace quillbay::app {

class AState : public QObject {};

}  // namespace quillbay::app
