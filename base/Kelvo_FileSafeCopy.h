#pragma once
// Copying and moving a file to a destination that may already exist. mode 0
// fails when the destination exists, 1 replaces it, any other value appends
// the source to it. Missing folders of the destination are made first (by a
// rename only when the source exists).

// Bytes copied; -1 the destination exists and mode is 0; -2 the copy was
// incomplete (a destination made or emptied by the copy is removed, one
// appended to gets its earlier length back); -9 the source does not exist.
int Kelvo_FileSafeCopy(const char* source, const char* destination, int mode);

// After a rename the destination's size, after an append the bytes appended;
// -1 the destination exists and mode is 0; -2 the replacing rename failed
// (the old destination is kept); -3 the rename failed; -4 the source went
// before the append; -5 the append was incomplete (source kept, destination
// back at its earlier length); -9 the source does not exist.
int Kelvo_FileSafeRename(const char* source, const char* destination, int mode);
