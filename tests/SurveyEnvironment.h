#pragma once
// A self-contained installation for generation runs: a user configuration
// folder holding the test zone file, an installation prefix (Prefix(), for
// the callers that list the installed grids) whose grids folder holds the
// test geoid grids, and an empty local data folder where the user's own
// grids would be. Point lists are written as Windows-1250
// CR LF files, as the surveyors' tools write them.

#include "TestSupport.h"
#include "platform/AnsiText.h"
#include "points/UserMessages.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace satrove::test {

class SurveyEnvironment {
public:
    SurveyEnvironment() {
        namespace fs = std::filesystem;
        if (const char* value = std::getenv("XDG_CONFIG_HOME"))
            FSavedConfig = value;
        setenv("XDG_CONFIG_HOME", FTemp.File("config").c_str(), 1);
        if (const char* value = std::getenv("XDG_DATA_HOME"))
            FSavedData = value;
        setenv("XDG_DATA_HOME", FTemp.File("data").c_str(), 1);
        const fs::path transf = FTemp.Path() / "config" / "Terravik" / "Common" / "Transf";
        fs::create_directories(transf);
        fs::copy_file(TestData("generator/proj.txt"), transf / "proj.txt");
        fs::create_directories(GridsFolder());
        for (const char* grid : {"kwazigeoida.gsf", "polska.gsf"})
            fs::copy_file(TestData(std::string("generator/") + grid), GridsFolder() + grid);
    }
    ~SurveyEnvironment() {
        if (FSavedConfig)
            setenv("XDG_CONFIG_HOME", FSavedConfig->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        if (FSavedData)
            setenv("XDG_DATA_HOME", FSavedData->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    SurveyEnvironment(const SurveyEnvironment&) = delete;
    SurveyEnvironment& operator=(const SurveyEnvironment&) = delete;

    std::string Prefix() const { return FTemp.File("prefix"); }
    std::string GridsFolder() const { return Prefix() + "/share/Halvane/Grids/"; }
    std::string UserGridsFolder() const { return FTemp.File("data") + "/Halvane/Grids/"; }
    std::string File(const std::string& name) const { return FTemp.File(name); }

    // Writes a point list (UTF-8 lines given, Windows-1250 CR LF written).
    std::string WritePoints(const std::string& name, const std::vector<std::string>& lines) const {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += Utf8ToAnsi(line) + "\r\n";
        const std::string path = File(name);
        WriteFile(path, bytes);
        return path;
    }

    // The texts of the messages shown so far, in order.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& entry : Messages.entries)
            texts.push_back(entry.text);
        return texts;
    }

    // An executable stand-in for a program (a shell script doing nothing)
    // at `relative` in the environment, its folders made.
    std::string MakeProgram(const std::string& relative) const {
        namespace fs = std::filesystem;
        const std::string path = File(relative);
        fs::create_directories(fs::path(path).parent_path());
        WriteFile(path, "#!/bin/sh\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    RecordingMessages Messages;

private:
    TempDir FTemp;
    std::optional<std::string> FSavedConfig;
    std::optional<std::string> FSavedData;
    ScopedMessages FScoped{Messages};
};

// The lines of a RAW file as UTF-8, checking that every line ends in CR LF.
inline std::vector<std::string> RawLines(const std::string& path, bool* allCrLf = nullptr) {
    const std::string bytes = ReadFile(path);
    std::vector<std::string> lines;
    bool crlf = true;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            crlf = false;
            lines.push_back(AnsiToUtf8(bytes.substr(start)));
            break;
        }
        if (end == start || bytes[end - 1] != '\r')
            crlf = false;
        const std::size_t length = end - start - (end > start && bytes[end - 1] == '\r' ? 1 : 0);
        lines.push_back(AnsiToUtf8(bytes.substr(start, length)));
        start = end + 1;
    }
    if (allCrLf)
        *allCrLf = crlf;
    return lines;
}

// The comma-separated fields of a record.
inline std::vector<std::string> Fields(const std::string& record) {
    std::vector<std::string> fields;
    std::stringstream stream(record);
    std::string field;
    while (std::getline(stream, field, ','))
        fields.push_back(field);
    if (!record.empty() && record.back() == ',')
        fields.emplace_back();
    return fields;
}

} // namespace satrove::test
