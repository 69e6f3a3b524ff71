/*
 * Answers questions about installed fonts by building a fontconfig pattern and checking whether
 * listing the faces that match it yields at least one.
 */
#include "installedfaces.h"

#include <fontconfig/fontconfig.h>

namespace {

// True when some installed face matches the pattern, which it takes and frees.
bool anyFaceMatches(FcPattern *pattern)
{
    // One property is asked for, as a face's family is enough to count matches.
    FcObjectSet *family = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *faces = FcFontList(nullptr, pattern, family);
    const bool found = faces && faces->nfont > 0;
    if (faces)
        FcFontSetDestroy(faces);
    FcObjectSetDestroy(family);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

bool InstalledFaces::has(const char *family)
{
    return anyFaceMatches(FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr));
}

bool InstalledFaces::haveJapanese()
{
    if (!FcInit())
        return false;
    return anyFaceMatches(FcNameParse(reinterpret_cast<const FcChar8 *>(":lang=ja")));
}
