#pragma once
// Loads a battery edition from its folder of YAML files: builds the base edition's
// components, applies each derived edition's changes in order, then resolves references by
// name. Every authoring error stops the load with the file, the line and a plain message.

#include "engine/controlform.h"

#include <QString>
#include <memory>

class ClassRegistry;

struct LoadError {
    QString file;
    int line = 0;  // 1-based; 0 when the error is not tied to a line
    QString message;
    QString toString() const;
};

class BatteryLoader {
public:
    explicit BatteryLoader(const ClassRegistry& registry);

    // The edition's control form, or null with `error` filled.
    std::unique_ptr<ControlForm> load(const QString& folder, const QString& edition, LoadError& error) const;

    // The edition to run when none is named: TControlFormDemoOnly when the folder has it,
    // otherwise the one edition no other edition inherits from. Empty with `error` filled
    // when there is no such single edition.
    static QString defaultEdition(const QString& folder, LoadError& error);

private:
    std::unique_ptr<ControlForm> loadEdition(const QString& folder, const QString& edition, LoadError& error) const;

    const ClassRegistry& registry_;
};

// Every class a stored battery may name, registered once.
const ClassRegistry& batteryClasses();
