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
