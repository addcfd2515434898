// The titles grid reads the rows of each new query in a worker: a test that
// resumes or sorts the grid lets the event loop run until they are in.
#pragma once

#include "history/ui/playlist_page.h"
#include "support/environment.h"

#include <QApplication>

namespace ondi::test {

// True once the page no longer waits for rows; false when they never came.
inline bool AttendreLignesPlaylist(const TPagePlaylist &page)
{
    return Attendre([&page] {
        QApplication::processEvents();
        return !page.LectureEnCours();
    });
}

} // namespace ondi::test
