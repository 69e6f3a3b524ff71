#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// How a label breaks its caption: a line takes as many words (in Japanese text, characters)
// as fit by their advance widths; a word wider than the label stays whole and is cut off at
// the label's edge.
class LabelText
{
public:
    static QStringList lines(const QString &text, const QFont &font, qreal width);
};
