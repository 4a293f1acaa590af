#pragma once
// Controls of a window found as its language file finds them: by their
// object names. A control the window lacks, or one of another class, ends
// the test that asks for it with an exception naming the control, rather
// than with a null pointer.

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace satrove::test {

template <class T> T* Control(const QObject& window, const char* name) {
    if (T* control = window.findChild<T*>(QString::fromLatin1(name)))
        return control;
    const std::string what = std::string("\"") + window.objectName().toStdString() + "\" has no control \"" + name +
                             "\" of class " + T::staticMetaObject.className();
    throw std::logic_error(what);
}

} // namespace satrove::test
