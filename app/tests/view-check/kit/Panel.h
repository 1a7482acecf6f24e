#pragma once
#include <QFrame>
class Panel : public QFrame {};
