#pragma once
// What an operation raised, for comparing in one expectation.
#include "core/Exceptions.h"

#include <functional>
#include <string>

// "ClassName: message" for an error of ours, "EInOutError <code>" for an
// input/output error (its message holds the system's wording), "" when the
// operation raised nothing. Other exceptions pass through.
inline std::string raised(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const EInOutError& e) {
        return "EInOutError " + std::to_string(e.ErrorCode());
    } catch (const Exception& e) {
        return e.ClassName().toStdString() + ": " + e.Message().toStdString();
    }
    return {};
}
