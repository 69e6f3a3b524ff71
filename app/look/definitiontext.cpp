/*
 * Decodes UTF-8 by explicit length, since a view needs no terminator.
 */
#include "definitiontext.h"

QString DefinitionText::toQt(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
