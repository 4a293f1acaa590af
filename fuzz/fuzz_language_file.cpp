// The language file: the fuzz input is the file; its first bytes choose the
// list separator, a message key and its default, and whether missing keys
// are added to the file. Message lookups and a whole translation of a small
// window (text, integer and list properties) are made from it.

#include "FuzzInputFile.h"
#include "app/Translation.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Never destroyed: the application object must outlive every widget, and
// the process ends without tearing Qt down.
QApplication* gApplication = nullptr;

template <typename T> T* Add(QWidget* window, const char* name) {
    auto* control = new T(window);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

// Font and platform caches that Qt's libraries keep until the process ends
// are not leaks of the code under test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libQt6\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    gApplication = new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string separator = in.ConsumeRandomLengthString(4);
    const std::string key = in.ConsumeRandomLengthString(16);
    const std::string defaultText = in.ConsumeRandomLengthString(16);
    const bool createKeys = in.ConsumeBool();
    const std::string content = in.ConsumeRemainingBytesAsString();
    const std::string path =
        satrove::fuzz::WriteInputFile("language.lng", reinterpret_cast<const uint8_t*>(content.data()), content.size());

    satrove::TLanguage language;
    language.SetLanguageFile(path);
    language.SetSeparator(separator);
    language.SetCreateEmptyMessagesKeys(createKeys);

    const std::string message = language.TranslateUserMessage2(key, defaultText);
    if (message.find('\r') != std::string::npos)
        std::abort(); // line breaks inside the program are "\n"
    language.TranslateUserMessage2("updmsg1", "Masz zainstalowaną najnowszą wersję programu.");
    language.TranslateUserMessage(key);

    QWidget window;
    window.setObjectName(QStringLiteral("MainFrm"));
    Add<QLabel>(&window, "LabelTitle")->setText(QStringLiteral("Tytuł"));
    auto* combo = Add<QComboBox>(&window, "ComboBoxUnits");
    combo->addItems({QStringLiteral("metry"), QStringLiteral("stopy")});
    Add<QSpinBox>(&window, "SpinCount")->setRange(0, 100);
    Add<QPlainTextEdit>(&window, "MemoNotes");
    Add<QListWidget>(&window, "ListItems");
    try {
        language.Translate();
    } catch (const std::invalid_argument&) {
        // An integer property given a value that is not an integer.
    }
    return 0;
}
