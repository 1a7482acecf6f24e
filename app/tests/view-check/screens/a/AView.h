#pragma once
#include <QWidget>
class AView final : public QWidget {};
