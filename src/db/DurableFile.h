#pragma once
// Files that must be on the disk, not only in the system's cache, before the program goes on: a
// copy flushed before it is renamed into place, and a rename that replaces its target in one step
// and is itself flushed. The only place with the operating system's own file calls, one branch for
// POSIX systems and one for Windows, where the counters run.

#include <QString>

namespace DurableFile {

// Flushes what was written to the file at path to the disk. False when it cannot.
bool sync(const QString &path);

// Copies the file to a new file (one that exists already is refused) and flushes the copy. False,
// with nothing left behind, when it cannot.
bool copy(const QString &from, const QString &to);

// Gives the file the name `to` in one step, replacing a file of that name, and flushes the change
// of name, so that after a power cut `to` is either the old file or the new one, whole. Both must
// be on one disk. False, changing nothing, when it cannot.
bool replace(const QString &from, const QString &to);

} // namespace DurableFile
