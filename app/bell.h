#pragma once

#include <QObject>

// The alert sound of a hit and of the warning box. Rings and returns at once.
class Bell : public QObject
{
    Q_OBJECT

public:
    static Bell &instance();
    void ring();

signals:
    void rung();
};
