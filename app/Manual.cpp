/*
 * Looks the manual up afresh on each opening and asks the shell only once the file is found; both
 * failures end in a message.
 */
#include "app/Manual.h"

#include "appcore/AppIni.h"
#include "platform/Paths.h"
#include "platform/ShellFolders.h"
#include "points/MessageTexts.h"
#include "points/UserMessages.h"

namespace satrove {

namespace {
const char* const kManualFile = "Satrove_instrukcja.pdf";
} // namespace

std::string ManualPath() { return ProgramDocumentPath(ProgramPath(), kManualFile); }

void OpenManual(std::string_view place, const ShellAction& shell) {
    const std::string manual = ManualPath();
    if (!FileExists(manual)) {
        Messages().Warning(Fill(msg::HelpMissing, {manual}));
        return;
    }
    ExecuteRequest request;
    request.file = manual;
    // Place "ManualPointLists" becomes the fragment "nameddest=ManualPointLists"; an empty place
    // leaves the fragment unset.
    if (!place.empty())
        request.fragment = "nameddest=" + std::string(place);
    if (!ExecuteFile(request, shell))
        Messages().Information(Fill(msg::HelpNoViewer, {manual}));
}

} // namespace satrove
