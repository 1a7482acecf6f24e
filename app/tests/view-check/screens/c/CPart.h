#pragma once
#include <QLabel>
class CPart : public QLabel {};
