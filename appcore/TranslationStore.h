#pragma once
// The language file's texts, without any window: the messages of the
// "Messages" section and the entries of the "Translations" section that
// TLanguage (app/Translation.h) applies to the windows. Standard C++ only.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace satrove {

class TTranslationStore {
public:
    const std::string& LanguageFile() const { return FLanguageFile; }
    void SetLanguageFile(std::string path) { FLanguageFile = std::move(path); }
    bool CreateEmptyMessagesKeys() const { return FCreateEmptyMessagesKeys; }
    void SetCreateEmptyMessagesKeys(bool value) { FCreateEmptyMessagesKeys = value; }

    // The message of a key from "Messages", or the default when the entry
    // is missing or empty; "#13" and "#10" become line breaks.
    std::string TranslateUserMessage2(std::string_view key, std::string_view defaultText);
    // The translation of a message used as its own key, or the message.
    std::string TranslateUserMessage(std::string_view message);

    // The keys of the "Translations" section in file order.
    std::vector<std::string> TranslationKeys() const;
    // The values of `keys` in "Translations" ("" when missing), read in one
    // pass over the file (a language file of a million lines must not be
    // read a million times), with "#13" turned into a line break.
    std::vector<std::string> TranslationValues(const std::vector<std::string>& keys) const;

private:
    std::string FLanguageFile;
    bool FCreateEmptyMessagesKeys = false;
};

} // namespace satrove
