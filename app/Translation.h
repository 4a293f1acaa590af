#pragma once
// The translation component: replacement texts for user messages and for
// properties of windows and their controls, taken from a language file. The
// messages and the file's entries come from TTranslationStore (standard C++);
// this class applies the entries to the windows.
//
// The language file is a profile ("INI") file like the settings file:
//
//   [Translations]
//   MainWindow.LabelTitle.text=Title
//   MainWindow.ComboBoxUnits.items=metres; feet
//   [Messages]
//   msgNoFile=The file does not exist.#13Choose another one.
//
// "Translations" keys are paths: object names separated by points, starting
// with a top-level window, ending in a property name (all compared without
// regard to case). Text and integer properties of Qt's property system are
// set directly; list properties (string-list properties, and the
// pseudo-properties "items" of combo boxes and list widgets and "lines" of
// plain-text and rich-text edits) take the value cut at Separator(). "#13"
// in a value is a line break; in "Messages" "#10" is one as well.
//
// The program creates one component, Language(), with no language file, so
// every message is its built-in Polish default and translating changes
// nothing.

#include "appcore/TranslationStore.h"

#include <QObject>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QMetaProperty;

namespace satrove {

class TLanguage : public QObject, public TTranslationStore {
    Q_OBJECT
public:
    using Notification = std::function<void(TLanguage& sender)>;
    // Called for every entry whose component is found and whose value is not
    // empty, before the property is set, with the property's current text
    // (empty when the component has no such property). The handler may
    // change newValue.
    using TranslateHandler = std::function<void(TLanguage& sender, QObject* component, const std::string& propertyName,
                                                const std::string& oldValue, std::string& newValue)>;

    explicit TLanguage(QObject* owner = nullptr);

    const std::string& Separator() const { return FSeparator; }
    // A text that is blank after trimming stores ",".
    void SetSeparator(std::string_view separator);
    std::vector<std::string>& Properties() { return FProperties; }
    bool UseProperties() const { return FUseProperties; }
    void SetUseProperties(bool value) { FUseProperties = value; }

    Notification OnBeforeTranslation;
    Notification OnAfterTranslation;
    TranslateHandler OnTranslate;

    // Applies the "Translations" section to the application's windows.
    // Throws std::invalid_argument when an integer property gets a value
    // that is not an integer.
    void Translate();
    static bool StringProperty(const QMetaProperty& property);
    static bool IntegerProperty(const QMetaProperty& property);

private:
    std::string FSeparator;
    std::vector<std::string> FProperties;
    bool FUseProperties = false;

    void ApplyValue(const std::string& path, const std::string& value);
};

// The program's component; nullptr before CreateLanguage().
TLanguage* Language();
// Creates Language() (no language file, separator ";") and makes it the
// translator behind LocalizedMessage (points/UserMessages.h).
void CreateLanguage();
// Frees it and removes the translator.
void DestroyLanguage();

} // namespace satrove
