/*
 * Puts translated values into the properties of live Qt objects. Translate pairs a list of dotted
 * paths with a list of values, and ApplyValue follows each path by object name from the
 * application down to a property, then writes the value as text, integer or list according to the
 * property's type. The one shared TLanguage also serves user messages through a translator
 * function, which CreateLanguage installs and DestroyLanguage removes.
 */
#include "app/Translation.h"

#include "points/Numbers.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <charconv>
#include <deque>
#include <memory>
#include <stdexcept>

namespace satrove {
namespace {

// Null before CreateLanguage and after DestroyLanguage; Language() hands out a plain pointer that
// stays owned here, so callers must not delete it or keep it past either call.
std::unique_ptr<TLanguage> gLanguage;

std::string Trim(std::string_view s) { return std::string(TrimBlanks(s)); }

// Object and property names in paths match without regard to case.
bool SameName(const QString& a, const std::string& b) {
    return a.compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The object of that name among those the current one holds: the
// application's windows, or a window's or control's descendants, nearest
// first.
QObject* FindOwned(QObject* current, const std::string& name) {
    std::deque<QObject*> queue;
    if (current == QCoreApplication::instance()) {
        for (QWidget* window : QApplication::topLevelWidgets())
            queue.push_back(window);
        for (QObject* child : current->children())
            queue.push_back(child);
    } else {
        for (QObject* child : current->children())
            queue.push_back(child);
    }
    // From the application just the queued windows and direct children are compared, so a path has
    // to start with one of their names. Below that, children join the back of the queue, which
    // makes the search breadth first: a direct child wins over a grandchild of the same name.
    const bool recursive = current != QCoreApplication::instance();
    while (!queue.empty()) {
        QObject* candidate = queue.front();
        queue.pop_front();
        if (SameName(candidate->objectName(), name))
            return candidate;
        if (recursive)
            for (QObject* child : candidate->children())
                queue.push_back(child);
    }
    return nullptr;
}

// The index counts inherited properties too, base class first. The result -1 means no declared
// property and is what sends ReadList and WriteList to the control's own items or lines.
int FindProperty(const QObject* object, const std::string& name) {
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (SameName(QString::fromLatin1(meta->property(i).name()), name))
            return i;
    return -1;
}

bool IsStringList(const QMetaProperty& property) { return property.metaType().id() == QMetaType::QStringList; }

// The list pseudo-properties of controls whose items are not a property.
bool HasListPseudoProperty(const QObject* object, const std::string& name) {
    if (SameName(QStringLiteral("items"), name))
        return qobject_cast<const QComboBox*>(object) || qobject_cast<const QListWidget*>(object);
    if (SameName(QStringLiteral("lines"), name))
        return qobject_cast<const QPlainTextEdit*>(object) || qobject_cast<const QTextEdit*>(object);
    return false;
}

QStringList ReadList(const QObject* object, int propertyIndex) {
    if (propertyIndex >= 0)
        return object->metaObject()->property(propertyIndex).read(object).toStringList();
    QStringList items;
    if (const auto* combo = qobject_cast<const QComboBox*>(object)) {
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i));
    } else if (const auto* list = qobject_cast<const QListWidget*>(object)) {
        for (int i = 0; i < list->count(); ++i)
            items.push_back(list->item(i)->text());
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(object)) {
        items = plain->toPlainText().split(QChar('\n'));
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(object)) {
        items = rich->toPlainText().split(QChar('\n'));
    }
    return items;
}

void WriteList(QObject* object, int propertyIndex, const QStringList& items) {
    if (propertyIndex >= 0) {
        object->metaObject()->property(propertyIndex).write(object, items);
    } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
        // Translated items keep the selection.
        const int index = combo->currentIndex();
        combo->clear();
        combo->addItems(items);
        if (index < combo->count())
            combo->setCurrentIndex(index);
    } else if (auto* list = qobject_cast<QListWidget*>(object)) {
        list->clear();
        list->addItems(items);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(object)) {
        plain->setPlainText(items.join(QChar('\n')));
    } else if (auto* rich = qobject_cast<QTextEdit*>(object)) {
        rich->setPlainText(items.join(QChar('\n')));
    }
}

// Cuts the value at each separator and trims the pieces. One blank piece at the end is dropped, so
// with ";" the value "a; b;" gives "a" and "b", but empty items elsewhere stay: "a;;b" gives three
// items, which keeps later items at their positions.
QStringList SplitItems(const std::string& value, const std::string& separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.push_back(value);
    } else {
        std::size_t start = 0;
        for (;;) {
            const auto at = value.find(separator, start);
            pieces.push_back(value.substr(start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos)
                break;
            // Skips the whole separator, which may be longer than one character.
            start = at + separator.size();
        }
    }
    if (!pieces.empty() && Trim(pieces.back()).empty())
        pieces.pop_back();
    QStringList items;
    for (const std::string& piece : pieces)
        items.push_back(QString::fromStdString(Trim(piece)));
    return items;
}

// The current text of a property: a list joined by the separator, an
// enumeration by its key, anything else as Qt writes it; empty when the
// object has no such property.
std::string OldValue(const QObject* object, int index, bool pseudoList, const QMetaProperty& property,
                     const std::string& separator) {
    // Lists come first because they are joined with the same separator that SplitItems cuts at, so
    // the old text has the same form as a new value.
    if (pseudoList || (index >= 0 && IsStringList(property)))
        return ReadList(object, index).join(QString::fromStdString(separator)).toStdString();
    if (index < 0)
        return {};
    const QVariant current = property.read(object);
    if (property.isEnumType()) {
        const QMetaEnum enumeration = property.enumerator();
        const int number = current.toInt();
        const QByteArray key =
            enumeration.isFlag() ? enumeration.valueToKeys(number) : QByteArray(enumeration.valueToKey(number));
        if (!key.isEmpty())
            return key.toStdString();
    }
    return current.toString().toStdString();
}

// Text that is not a whole number throws, with the full path in the message. Neither ApplyValue
// nor Translate catches it, so the remaining entries are not applied and OnAfterTranslation is not
// called.
long long IntegerValue(const std::string& value, const std::string& path) {
    if (const auto number = ParseInteger<long long>(TrimBlanks(value)))
        return *number;
    throw std::invalid_argument("\"" + value + "\" nie jest poprawną liczbą całkowitą (" + path + ")");
}

} // namespace

TLanguage::TLanguage(QObject* owner) : QObject(owner) {}

void TLanguage::SetSeparator(std::string_view separator) {
    // A blank separator becomes a comma. Any other is stored untrimmed, so "; " keeps its space
    // and must then appear in full between items.
    FSeparator = Trim(separator).empty() ? std::string(",") : std::string(separator);
}

bool TLanguage::StringProperty(const QMetaProperty& property) { return property.metaType().id() == QMetaType::QString; }

bool TLanguage::IntegerProperty(const QMetaProperty& property) {
    // Tested ahead of the type list so that an enumeration is refused whatever its type id.
    if (property.isEnumType())
        return false;
    switch (property.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

void TLanguage::Translate() {
    if (OnBeforeTranslation)
        OnBeforeTranslation(*this);
    // Without FUseProperties the path list is replaced by the current keys on every run; with it,
    // the paths already in FProperties are used.
    if (!FUseProperties)
        FProperties = TranslationKeys();
    // The values are matched to the paths by index, so TranslationValues has to return at least
    // one per path, blank paths included.
    const std::vector<std::string> values = TranslationValues(FProperties);
    for (std::size_t i = 0; i < FProperties.size(); ++i) {
        if (Trim(FProperties[i]).empty())
            continue;
        ApplyValue(FProperties[i], values[i]);
    }
    if (OnAfterTranslation)
        OnAfterTranslation(*this);
}

void TLanguage::ApplyValue(const std::string& fullPath, const std::string& value) {
    std::string path = Trim(fullPath);
    if (path.empty())
        return;
    QObject* current = QCoreApplication::instance();
    // Each turn takes one name off the front and steps into that object. "Main.Box.text" looks up
    // Main, then Box in it, and leaves "text" as the property. A path without a dot names a
    // property of the application itself. Once a name is not found, current stays null and the
    // rest of the path is just consumed.
    for (auto dot = path.find('.'); dot != std::string::npos; dot = path.find('.')) {
        const std::string name = Trim(std::string_view(path).substr(0, dot));
        path = Trim(std::string_view(path).substr(dot + 1));
        if (current)
            current = FindOwned(current, name);
    }
    // An empty value leaves the present text in place and is not reported to the hook.
    if (!current || value.empty())
        return;

    const int index = FindProperty(current, path);
    const bool pseudoList = index < 0 && HasListPseudoProperty(current, path);
    // The default QMetaProperty is a placeholder for a missing property; the tests below check the
    // index before they look at it.
    const QMetaProperty property = index >= 0 ? current->metaObject()->property(index) : QMetaProperty();
    const bool isString = index >= 0 && StringProperty(property);
    const bool isInteger = index >= 0 && IntegerProperty(property);
    const bool isList = pseudoList || (index >= 0 && IsStringList(property));

    // The hook hears of every value for a component found, whatever the
    // property: one the component lacks has an empty old value.
    std::string newValue = value;
    if (OnTranslate)
        OnTranslate(*this, current, path, OldValue(current, index, pseudoList, property, FSeparator), newValue);
    // Qt cannot hold a list in a property of any other type (a yes/no, a
    // decimal, an enumeration); such a property, like one the component
    // lacks, is left alone.
    if (!isString && !isInteger && !isList)
        return;
    if (isString)
        property.write(current, QString::fromStdString(newValue));
    else if (isInteger)
        property.write(current, QVariant::fromValue(IntegerValue(newValue, fullPath)));
    else
        WriteList(current, index, SplitItems(newValue, FSeparator));
}

TLanguage* Language() { return gLanguage.get(); }

void CreateLanguage() {
    gLanguage = std::make_unique<TLanguage>();
    gLanguage->SetUseProperties(false);
    gLanguage->SetCreateEmptyMessagesKeys(false);
    gLanguage->SetLanguageFile("");
    // With ";" between items, commas may stand inside them: "red, green;blue" is two items.
    gLanguage->SetSeparator(";");
    SetMessageTranslator([](std::string_view key, std::string_view polishDefault) {
        // Looked up at each call instead of captured, so a language created later is picked up,
        // and the Polish default is returned when there is none.
        TLanguage* language = Language();
        return language ? language->TranslateUserMessage2(key, polishDefault) : std::string(polishDefault);
    });
}

void DestroyLanguage() {
    // The translator is taken out before the object is destroyed, so messages no longer go through
    // it while the language is being torn down.
    SetMessageTranslator(nullptr);
    gLanguage.reset();
}

} // namespace satrove
