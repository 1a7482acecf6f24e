#pragma once
#include <QObject>
class AState : public QObject {};
