// The settings file: the fuzz input is the file; its first bytes choose a
// section, a key and a value to write. Every kind of read is made on that
// section and key and on every section and key the file itself names, then
// one write and the reads again. The same bytes are also read as the
// per-user key file (keys.ini), which has a reader of its own.

#include "FuzzInputFile.h"
#include "appcore/IniFile.h"
#include "platform/AnsiText.h"
#include "platform/IoError.h"
#include "platform/KeyStore.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using satrove::TIniFile;

void ReadEveryKind(const TIniFile& ini, const std::string& section, const std::string& key) {
    const std::string text = ini.ReadString(section, key, "\x01");
    if (text != "\x01" && satrove::Utf8Length(text) > TIniFile::MaxValueLength)
        std::abort();
    const int number = ini.ReadInteger(section, key, 12345);
    if (ini.ReadBool(section, key, number != 0) != (number != 0))
        std::abort();
    const double value = ini.ReadFloat(section, key, 0.5);
    const double date = ini.ReadDate(section, key, -1.0);
    if (std::isnan(value) || std::isnan(date))
        std::abort();
    const bool exists = ini.ValueExists(section, key);
    if (exists && !ini.SectionExists(section))
        std::abort();
    if (!exists && text != "\x01")
        std::abort();
}

// The sections the file names, at most two.
std::vector<std::string> NamedSections(const TIniFile& ini) {
    std::vector<std::string> names;
    for (const std::string& line : ini.ReadLines()) {
        if (line.empty() || line.front() != '[')
            continue;
        names.push_back(line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1));
        if (names.size() == 2)
            break;
    }
    return names;
}

void ReadAll(const TIniFile& ini, const std::string& section, const std::string& key) {
    ReadEveryKind(ini, section, key);
    // Sections and keys the file names, at most a few of each.
    for (const std::string& name : NamedSections(ini)) {
        const auto keys = ini.ReadSection(name);
        const auto values = ini.ReadSectionValues(name);
        if (keys.size() > values.size())
            std::abort();
        for (const auto& [k, v] : values)
            if (satrove::Utf8Length(v) > TIniFile::MaxValueLength)
                std::abort();
        for (std::size_t i = 0; i < keys.size() && i < 2; ++i)
            ReadEveryKind(ini, name, keys[i]);
        // Many keys in one read answer what the reads one by one answer.
        std::vector<std::string> asked(
            keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(keys.size(), 8)));
        asked.push_back(key);
        const auto many = ini.ReadStrings(name, asked, "\x01");
        for (std::size_t i = 0; i < asked.size(); ++i)
            if (many[i] != ini.ReadString(name, asked[i], "\x01"))
                std::abort();
    }
}

// The key file's reader (a byte-order mark dropped, one pair of quotes
// taken off a value) on the chosen key and on those the file names.
void ReadAsKeyFile(const TIniFile& ini, const std::string& path, const std::string& content, const std::string& section,
                   const std::string& key) {
    // A value is a piece of one line of the file. It comes decoded to UTF-8,
    // which can take more bytes than the file (a Windows-1250 letter takes
    // two), but never more characters than the file has bytes.
    if (const auto value = satrove::ReadUserKey(path, section, key);
        value && satrove::Utf8Length(*value) >= content.size())
        std::abort();
    for (const std::string& name : NamedSections(ini)) {
        const auto keys = ini.ReadSection(name);
        for (std::size_t i = 0; i < keys.size() && i < 2; ++i)
            (void)satrove::ReadUserKey(path, name, keys[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Floats and dates are read in the user's regional format.
    std::setlocale(LC_ALL, "pl_PL.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string section = in.ConsumeRandomLengthString(16);
    const std::string key = in.ConsumeRandomLengthString(16);
    const std::string value = in.ConsumeRandomLengthString(32);
    const std::string content = in.ConsumeRemainingBytesAsString();
    const std::string path =
        satrove::fuzz::WriteInputFile("settings.ini", reinterpret_cast<const uint8_t*>(content.data()), content.size());

    TIniFile ini(path);
    ReadAll(ini, section, key);
    ReadAsKeyFile(ini, path, content, section, key);
    if (content.size() % 4 != 0)
        return 0; // one input in four is written to as well
    try {
        ini.WriteString(section, key, value);
        // A write that succeeded is found again. Names beyond ASCII may
        // not be: Windows-1250 text such as "Ăł" is also valid UTF-8 ("ó")
        // and a file holding nothing else reads back as UTF-8.
        const auto ascii = [](const std::string& t) {
            for (const char c : t)
                if (static_cast<unsigned char>(c) >= 0x80)
                    return false;
            return true;
        };
        if (!ini.ValueExists(section, key) && ascii(section) && ascii(key))
            std::abort();
    } catch (const std::invalid_argument&) {
        // A name or value the format cannot hold: refused, file untouched.
    } catch (const satrove::IoError&) {
        std::abort(); // the folder is writable
    }
    ReadEveryKind(ini, section, key);
    ini.EraseSection(section);
    if (ini.SectionExists(section) && !section.empty())
        std::abort();
    return 0;
}
