/*
 * Turns a snapshot of a run's figures into one line of Polish text, adding the percentage, day and
 * closing note only when they apply.
 */
#include "generator/RunProgress.h"

#include "fieldbook/DateTime.h"
#include "points/MessageTexts.h"

namespace satrove {
namespace {

// Thousands set apart by a space, as Polish writes them.
std::string Grouped(long long n) {
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string grouped = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits left are a multiple of three: 12345 gets one at i = 2.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

std::string ProgressText(const RunProgress& progress) {
    if (progress.Stage == RunStage::Preparing)
        return Fill(msg::RunPreparing);
    std::string text = "Pomiar: " + Grouped(progress.Occupied) + " z " + Grouped(progress.Total) + " punktów";
    // A zero total would divide by zero; the integer quotient drops its fraction, so 999 of 1000
    // shows 99%.
    if (progress.Total > 0)
        text += " (" + std::to_string(progress.Occupied * 100 / progress.Total) + "%)";
    if (progress.Day > 0)
        text += ", dzień pomiaru " + FormatIsoDate(progress.Day);
    if (progress.Stage == RunStage::Finishing)
        text += "; zapisywanie pliku";
    return text;
}

} // namespace satrove
