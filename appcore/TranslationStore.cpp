/*
 * Looks texts up in the language file, with the caller's own text as the fallback for messages. A
 * TIniFile is built afresh for each call that reads, so the path and the flag are the only state
 * kept between calls. With no path set, the two message methods answer without touching a file.
 * With the flag on, a message lookup can also write: a missing key is added to a file that exists.
 */
#include "appcore/TranslationStore.h"

#include "appcore/IniFile.h"
#include "platform/Paths.h"
#include "points/TextFiles.h"

namespace satrove {
namespace {

// Passed as the default of a read, which tells an absent key from an entry that is present but
// empty.
constexpr std::string_view kMissing = "!@#@!@#@";
constexpr std::string_view kTranslations = "Translations";
constexpr std::string_view kMessages = "Messages";

// Line breaks inside the program are "\n" whatever the file wrote.
std::string NormaliseLineBreaks(std::string text) {
    // Pairs go first; otherwise each "\r\n" would end as two breaks.
    ReplaceAllText(text, "\r\n", "\n");
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    return text;
}

} // namespace

std::string TTranslationStore::TranslateUserMessage2(std::string_view key, std::string_view defaultText) {
    std::string text;
    if (FLanguageFile.empty()) {
        text = std::string(defaultText);
    } else {
        TIniFile file(FLanguageFile);
        text = file.ReadString(kMessages, key, kMissing);
        if (text == kMissing) {
            text = std::string(defaultText);
            if (FCreateEmptyMessagesKeys && FileExists(FLanguageFile)) {
                // Line breaks of the default are stored the way they are read back.
                std::string stored = text;
                ReplaceAllText(stored, "\r", "#13");
                ReplaceAllText(stored, "\n", "#10");
                // The text is already settled, so a failed write does not cost the user the
                // message.
                try {
                    file.WriteString(kMessages, key, stored);
                } catch (...) {
                }
            }
        }
    }
    if (text.empty())
        text = std::string(defaultText);
    // "A#13#10B" becomes "A\r\nB" here and "A\nB" on return.
    ReplaceAllText(text, "#13", "\r");
    ReplaceAllText(text, "#10", "\n");
    return NormaliseLineBreaks(std::move(text));
}

std::string TTranslationStore::TranslateUserMessage(std::string_view message) {
    std::string text;
    if (!FLanguageFile.empty()) {
        TIniFile file(FLanguageFile);
        text = file.ReadString(kMessages, message, kMissing);
        if (text == kMissing) {
            // Keeps the marker from being returned as the translation.
            text.clear();
            if (FCreateEmptyMessagesKeys && FileExists(FLanguageFile)) {
                try {
                    file.WriteString(kMessages, message, "");
                } catch (...) {
                }
            }
        }
    }
    return text.empty() ? std::string(message) : text;
}

std::vector<std::string> TTranslationStore::TranslationKeys() const {
    return TIniFile(FLanguageFile).ReadSection(kTranslations);
}

std::vector<std::string> TTranslationStore::TranslationValues(const std::vector<std::string>& keys) const {
    std::vector<std::string> values = TIniFile(FLanguageFile).ReadStrings(kTranslations, keys, "");
    for (std::string& value : values) {
        ReplaceAllText(value, "#13", "\r");
        value = NormaliseLineBreaks(std::move(value));
    }
    return values;
}

} // namespace satrove
