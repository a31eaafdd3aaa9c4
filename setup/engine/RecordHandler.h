// The interface of the handlers of the installation record sections.
#pragma once

#include <string>

class RecordHandler {
public:
    virtual ~RecordHandler() = default;
    // Names in the install log what the record would create, before a run of records
    // is applied; most handlers name each thing as they make it instead.
    virtual void Announce(const std::string& record) {}
    // Carries out one record (already expanded). Never throws for a bad record.
    virtual void Apply(const std::string& record) = 0;
    // Reverses one entry of the install log; most handlers undo nothing.
    virtual void Undo(const std::string& entry) {}
};
