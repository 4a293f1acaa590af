/*
 * Checks how a language file becomes translated messages and property values of live Qt widgets. A
 * test writes a small .lng file into a temporary folder, passes its path to the shared Language()
 * object, and then either looks up single messages or calls Translate(), which applies the
 * [Translations] entries to the window built by the test. The fixture creates the shared object
 * before a test and destroys it afterwards, so file, flags and hooks have to be set anew in each
 * one. A window must exist and its controls must have their object names before Translate() runs,
 * because entries address them by those names.
 */
#include "app/Translation.h"

#include "TestSupport.h"
#include "points/UserMessages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

#include <stdexcept>

namespace satrove {
namespace {

class LanguageTest : public testing::Test {
protected:
    void SetUp() override { CreateLanguage(); }
    void TearDown() override { DestroyLanguage(); }
};

TEST_F(LanguageTest, WithoutALanguageFileMessagesAreTheirDefaults) {
    ASSERT_NE(Language(), nullptr);
    EXPECT_EQ(Language()->Separator(), ";");
    EXPECT_EQ(LocalizedMessage("updmsg1", "Dostępna jest nowa wersja programu."),
              "Dostępna jest nowa wersja programu.");
    // With an empty default the key itself is the fallback, less a leading "msg": "msgNoGrid"
    // gives "NoGrid", while "updmsg2" does not begin with it and comes back whole.
    EXPECT_EQ(LocalizedMessage("msgNoGrid", ""), "NoGrid");
    EXPECT_EQ(LocalizedMessage("updmsg2", ""), "updmsg2");
    // User messages have no separate key: the Polish text is the key, so an untranslated one falls
    // back to itself.
    EXPECT_EQ(Language()->TranslateUserMessage("Plik nie istnieje."), "Plik nie istnieje.");
}

TEST_F(LanguageTest, MessagesComeFromTheLanguageFile) {
    test::TempDir dir;
    const std::string path = dir.File("en.lng");
    // Byte B9 is "ą" in Windows-1250 and not valid UTF-8 on its own, so the msgPlain entry shows
    // that the file is decoded from that code page.
    test::WriteFile(path, "[Messages]\r\n"
                          "two=First line#13Second line\r\n"
                          "crlf=A#13#10B\r\n"
                          "lf=A#10B\r\n"
                          "empty=\r\n"
                          "msgPlain=Plain \xB9\r\n"
                          "Plik nie istnieje.=File does not exist.\r\n");
    Language()->SetLanguageFile(path);
    // #13 alone, #13#10 together and #10 alone must each give exactly one newline.
    EXPECT_EQ(LocalizedMessage("two", "x"), "First line\nSecond line");
    EXPECT_EQ(LocalizedMessage("crlf", "x"), "A\nB");
    EXPECT_EQ(LocalizedMessage("lf", "x"), "A\nB");
    // A key that is present with an empty value counts as untranslated, so the default wins.
    EXPECT_EQ(LocalizedMessage("empty", "Domyślny"), "Domyślny");
    EXPECT_EQ(LocalizedMessage("msgPlain", ""), "Plain ą");
    EXPECT_EQ(LocalizedMessage("missing", ""), "missing");
    EXPECT_EQ(Language()->TranslateUserMessage("Plik nie istnieje."), "File does not exist.");
    EXPECT_EQ(Language()->TranslateUserMessage("Brak."), "Brak.");
    // Reading alone never changes the file.
    EXPECT_EQ(test::ReadFile(path).find("missing"), std::string::npos);
}

TEST_F(LanguageTest, MissingMessageKeysAreAddedWhenAsked) {
    test::TempDir dir;
    const std::string path = dir.File("en.lng");
    test::WriteFile(path, "[Messages]\r\nold=x\r\n");
    Language()->SetLanguageFile(path);
    // From here a lookup may also write: a key that is not found is added at the end of the
    // section.
    Language()->SetCreateEmptyMessagesKeys(true);
    EXPECT_EQ(LocalizedMessage("msgNew", "Nowy\nwiersz"), "Nowy\nwiersz");
    EXPECT_EQ(Language()->TranslateUserMessage("Brak."), "Brak.");
    // The newline of the default is stored as #10, so the entry stays on one line. A user message
    // is added with an empty value, which later lookups still treat as untranslated.
    EXPECT_EQ(test::ReadFile(path), "[Messages]\r\nold=x\r\nmsgNew=Nowy#10wiersz\r\nBrak.=\r\n");
    // The key exists now, so the stored text wins over the different default "inny".
    EXPECT_EQ(LocalizedMessage("msgNew", "inny"), "Nowy\nwiersz");

    // A language file that does not exist is not created.
    Language()->SetLanguageFile(dir.File("none.lng"));
    EXPECT_EQ(LocalizedMessage("k", "d"), "d");
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.lng")));
}

TEST_F(LanguageTest, BlankSeparatorIsStoredAsComma) {
    // A separate object, not the shared one: its separator starts empty, while CreateLanguage()
    // leaves the shared one with ";".
    TLanguage language;
    EXPECT_EQ(language.Separator(), "");
    language.SetSeparator("  ");
    EXPECT_EQ(language.Separator(), ",");
    // Just a wholly blank separator is replaced; spaces around a visible character are kept, not
    // trimmed.
    language.SetSeparator(" | ");
    EXPECT_EQ(language.Separator(), " | ");
}

// A top-level window with a few named controls inside a layout.
struct Window {
    QWidget window;
    // The controls start without a parent. The layouts below hand them to `inner` or `window`,
    // which then delete them, so these pointers are good for as long as the Window is.
    QLabel* label = new QLabel("Tytuł");
    QComboBox* combo = new QComboBox;
    QPlainTextEdit* memo = new QPlainTextEdit;
    QSpinBox* spin = new QSpinBox;
    Window() {
        window.setObjectName("MainFrm");
        auto* layout = new QVBoxLayout(&window);
        // This widget has no object name and puts the label one level deeper. Entries still say
        // MainFrm.LabelTitle, so the lookup has to find descendants at any depth, not just direct
        // children.
        auto* inner = new QWidget;
        auto* innerLayout = new QVBoxLayout(inner);
        innerLayout->addWidget(label);
        layout->addWidget(inner);
        layout->addWidget(combo);
        layout->addWidget(memo);
        layout->addWidget(spin);
        label->setObjectName("LabelTitle");
        combo->setObjectName("ComboUnits");
        combo->addItems({"metry", "stopy"});
        // Not the first item, so that a translation which resets the selection would be noticed.
        combo->setCurrentIndex(1);
        memo->setObjectName("MemoHelp");
        spin->setObjectName("SpinCount");
        spin->setRange(0, 1000);
    }
};

TEST_F(LanguageTest, TranslateSetsTextIntegerAndListProperties) {
    test::TempDir dir;
    const std::string path = dir.File("en.lng");
    // Names match without regard to case: "mainfrm" finds MainFrm and "Text" sets the property
    // text. The later entries are ones that must be passed over: an empty value, unknown
    // components, an unknown property and a yes/no property.
    test::WriteFile(path, "[Translations]\r\n"
                          "mainfrm.windowTitle=Main window\r\n"
                          "MainFrm.LabelTitle.Text=Two#13lines\r\n"
                          "MainFrm.ComboUnits.items= metres ;  feet;yards ; \r\n"
                          "MainFrm.MemoHelp.lines=one;two\r\n"
                          "MainFrm.SpinCount.maximum=50\r\n"
                          "MainFrm.SpinCount.value=\r\n"
                          "MainFrm.Nothing.text=skipped\r\n"
                          "Elsewhere.LabelTitle.text=skipped\r\n"
                          "MainFrm.LabelTitle.noSuchProperty=skipped\r\n"
                          "MainFrm.LabelTitle.enabled=0\r\n");
    Window w;
    Language()->SetLanguageFile(path);
    std::vector<std::string> seen;
    Language()->OnTranslate = [&](TLanguage&, QObject* component, const std::string& property,
                                  const std::string& oldValue, std::string& newValue) {
        seen.push_back(component->objectName().toStdString() + "." + property + ":" + oldValue);
        // The hook has the last word on the value: the file says 50, and 60 is what gets set.
        if (property == "maximum")
            newValue = "60";
    };
    int before = 0;
    int after = 0;
    Language()->OnBeforeTranslation = [&](TLanguage&) { ++before; };
    Language()->OnAfterTranslation = [&](TLanguage&) { ++after; };
    Language()->Translate();

    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(w.window.windowTitle(), "Main window");
    EXPECT_EQ(w.label->text(), "Two\nlines");
    // " metres ;  feet;yards ; " is split at the separator and each piece is trimmed; the blank
    // piece after the last ";" makes no item, which leaves three.
    EXPECT_EQ(w.combo->count(), 3);
    EXPECT_EQ(w.combo->itemText(0), "metres");
    EXPECT_EQ(w.combo->itemText(1), "feet");
    EXPECT_EQ(w.combo->itemText(2), "yards");
    // Replacing the items must not lose the user's choice: index 1 was selected before and is
    // selected after.
    EXPECT_EQ(w.combo->currentIndex(), 1);
    EXPECT_EQ(w.memo->toPlainText(), "one\ntwo");
    EXPECT_EQ(w.spin->maximum(), 60);
    EXPECT_TRUE(w.label->isEnabled()) << "a yes/no property is not a text, a number or a list";
    // Without SetUseProperties the list is filled from the file, with all ten entries, including
    // those that could not be applied.
    EXPECT_EQ(Language()->Properties().size(), 10u);
    // Every value for a component found reaches the hook, in file order: a
    // property the component lacks with an empty old value; an empty value
    // and a component not found never.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"MainFrm.windowTitle:", "LabelTitle.Text:Tytuł", "ComboUnits.items:metry;stopy",
                                        "MemoHelp.lines:", "SpinCount.maximum:1000",
                                        "LabelTitle.noSuchProperty:", "LabelTitle.enabled:true"}));
}

// One component, four entries of four kinds the window cannot set from a
// text: four calls, each with the property's current text, and the hook
// sees them before anything is set.
TEST_F(LanguageTest, TheHookHearsEveryEntryOfAComponentFound) {
    test::TempDir dir;
    const std::string path = dir.File("en.lng");
    test::WriteFile(path, "[Translations]\r\n"
                          "MainFrm.LabelTitle.colour=red\r\n"
                          "MainFrm.LabelTitle.enabled=0\r\n"
                          "MainFrm.LabelTitle.textFormat=1\r\n"
                          "MainFrm.LabelTitle.windowOpacity=0,5\r\n");
    Window w;
    // Differs from the label's default, AutoText, so both the old value given to the hook and the
    // check at the end have something definite to show.
    w.label->setTextFormat(Qt::PlainText);
    Language()->SetLanguageFile(path);
    std::vector<std::pair<std::string, std::string>> seen;
    Language()->OnTranslate = [&](TLanguage&, QObject* component, const std::string& property,
                                  const std::string& oldValue, std::string& newValue) {
        EXPECT_EQ(component, w.label);
        seen.emplace_back(property, oldValue);
        newValue = "changed";
    };
    Language()->Translate();
    // The old value is the property's text form: an enumeration gives the name of its value, the
    // real number 1.0 gives "1", and a property the label lacks gives an empty text.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"colour", ""}, {"enabled", "true"}, {"textFormat", "PlainText"}, {"windowOpacity", "1"}}));
    // None of them is a text, a whole number or a list: they stay as they were.
    EXPECT_TRUE(w.label->isEnabled());
    EXPECT_EQ(w.label->textFormat(), Qt::PlainText);
    EXPECT_EQ(w.label->windowOpacity(), 1.0);
}

TEST_F(LanguageTest, UsePropertiesTranslatesOnlyTheGivenPaths) {
    test::TempDir dir;
    const std::string path = dir.File("en.lng");
    test::WriteFile(path, "[Translations]\r\nMainFrm.LabelTitle.text=Title\r\nMainFrm.SpinCount.value=7\r\n");
    Window w;
    Language()->SetLanguageFile(path);
    Language()->SetUseProperties(true);
    // With SetUseProperties on, this list is the input that selects entries. The blank path is
    // skipped, and the label's entry in the file is left out because its path is not listed.
    Language()->Properties() = {" ", "MainFrm.SpinCount.value"};
    Language()->Translate();
    EXPECT_EQ(w.label->text(), "Tytuł");
    EXPECT_EQ(w.spin->value(), 7);
}

TEST_F(LanguageTest, AnIntegerPropertyRefusesText) {
    test::TempDir dir;
    const std::string path = dir.File("en.lng");
    test::WriteFile(path, "[Translations]\r\nMainFrm.SpinCount.value=seven\r\n");
    Window w;
    Language()->SetLanguageFile(path);
    // The conversion error reaches the caller instead of the entry being skipped, and it comes
    // before the property is set, so the spin box keeps its initial 0.
    EXPECT_THROW(Language()->Translate(), std::invalid_argument);
    EXPECT_EQ(w.spin->value(), 0);
}

TEST_F(LanguageTest, WithoutALanguageFileTranslateChangesNothing) {
    Window w;
    Language()->Translate();
    EXPECT_EQ(w.label->text(), "Tytuł");
    EXPECT_EQ(w.combo->count(), 2);
}

} // namespace
} // namespace satrove
