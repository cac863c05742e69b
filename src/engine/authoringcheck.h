#pragma once
// A component whose properties can hold values of the right type that still make no sense
// (an empty line in a list of trials) says so here; the battery loader asks after setting
// each property and stops the load with the file and line of the offending value.

#include <QString>
#include <optional>

struct PropertyProblem {
    int item = -1;  // the offending line of a list property, or -1 for the whole value
    QString message;
};

class AuthoringCheck {
public:
    virtual ~AuthoringCheck() = default;
    // The problem with the value property `name` holds now, if any.
    virtual std::optional<PropertyProblem> checkProperty(const QString& name) const = 0;
};
