/*
 * Builds the proposed output path by taking the list's path apart and joining the pieces again; a
 * list without a folder gives a bare file name.
 */
#include "generator/GenerationOptions.h"

#include "platform/Paths.h"
#include "points/TextFiles.h"

namespace satrove {

std::string ProposedRawFile(const std::string& detailPointsFile) {
    const std::filesystem::path detail = PathOf(detailPointsFile);
    const std::string name = FileNameWithoutExt(Utf8Of(detail.filename()));
    return Utf8Of(detail.parent_path() / PathOf("pomiar_" + name + ".raw"));
}

} // namespace satrove
