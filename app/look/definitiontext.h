#pragma once

#include <QString>

#include <string_view>

// The windows' definitions hold their texts (names, captions, messages) in UTF-8; Qt's widgets
// take them in its own strings.
class DefinitionText
{
public:
    static QString toQt(std::string_view utf8);
};
