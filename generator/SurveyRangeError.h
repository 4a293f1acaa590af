#pragma once
// A simulated position that the geoid grid does not cover. The model says
// nothing there, so the run stops instead of making up a height; the text
// is the message for the user and names the point.

#include <stdexcept>
#include <string>
#include <utility>

namespace satrove {

class SurveyRangeError : public std::runtime_error {
public:
    SurveyRangeError(std::string pointName, const std::string& text)
        : std::runtime_error(text), FPointName(std::move(pointName)) {}
    const std::string& PointName() const { return FPointName; }

private:
    std::string FPointName;
};

} // namespace satrove
