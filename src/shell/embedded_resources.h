// The program's own compiled-in files (resources/resources.qrc): companion
// web scripts under ":/scripts/", pictures under ":/images/", raw data (the
// silent "BLANC" sound) under ":/RCDATA/".
#pragma once

namespace ondi {

// They live in a static library, whose resource object the linker keeps only
// when something refers to it: every reader calls this first (cheap after the
// first call).
void InitialiserRessources();

} // namespace ondi
