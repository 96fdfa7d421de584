// Whether a shortcut title, taken from the string table, a language module or
// a translation file, may be used as the file name of a link in a folder.
// Free of windows.h so that it also builds natively.
#pragma once

// True when title followed by ".lnk" names a file directly inside the folder
// it is joined to: not empty, not "..", no path separator or drive colon, none of
// the characters Windows forbids in file names, no control character, no
// reserved device name, no double-byte character cut off at the end.
bool IsUsableLinkTitle(const char* title);
