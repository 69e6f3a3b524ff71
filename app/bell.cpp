#include "bell.h"

#include <QApplication>

Bell &Bell::instance()
{
    static Bell bell;
    return bell;
}

void Bell::ring()
{
    QApplication::beep();
    emit rung();
}
