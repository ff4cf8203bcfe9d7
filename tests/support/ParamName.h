#pragma once
// Names of parameterised cases as the test list shows them
// ("Suite/Fixture.Case/<name>"). GoogleTest takes letters, digits and '_'.
#include <cctype>
#include <string>
#include <string_view>

// A case's description as one word: its words of letters and digits, each
// begun upper case ("Tab to No, keypad Enter" gives "TabToNoKeypadEnter",
// "utf-8 with BOM" gives "Utf8WithBOM").
inline std::string describedName(std::string_view description)
{
    std::string name;
    bool wordStart = true;
    for (const char ch : description) {
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? char(std::toupper(c)) : ch;
        wordStart = false;
    }
    return name.empty() ? std::string("Empty") : name;
}

// Text whose letters and digits stay as they are, each run of anything else
// one '_' ("hh:mm am/pm" gives "hh_mm_am_pm"); "Empty" for none.
inline std::string literalName(std::string_view text)
{
    std::string name;
    for (const char ch : text) {
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? std::string("Empty") : name;
}
