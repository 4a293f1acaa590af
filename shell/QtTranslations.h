#pragma once
// Qt's own texts (file dialogs, message-box buttons, context menus) in
// Polish, like the rest of the program: the Polish catalogue of Qt's base
// module from Qt's translations folder (Debian's qt6-translations-l10n).

#include <QString>

class QCoreApplication;

namespace satrove {

// Installs the Polish catalogue of Qt's base module on the application;
// false when it is not installed (Qt's texts then stay in English).
bool InstallQtTranslations(QCoreApplication& application);

// The folder the catalogue is looked for in.
QString QtTranslationsFolder();

} // namespace satrove
