// Shell-link files read back through the shell's own link object.
#pragma once
#include <string>
#include <vector>

namespace wt {

struct ShellLinkInfo {
    bool loaded = false;
    std::string path, description, arguments, workingDirectory;
};
// COM must be initialised on the calling thread.
ShellLinkInfo ReadShellLink(const std::string& linkPath);
// Names of the entries of a folder (no "." and ".."), sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace wt

namespace wt {

// Whether path exists, once it has come to the wanted state or timeoutMs
// have passed. The virtual desktop's shell reads new links on the desktop
// as they appear; a link deleted while it is open there goes only when the
// shell closes it.
bool ExistsOnceSettled(const std::string& path, bool wanted, unsigned timeoutMs = 5000);

}  // namespace wt
