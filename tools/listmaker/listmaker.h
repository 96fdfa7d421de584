// The uninstall-list maker: writes "Uninstall.lst" for an installation
// folder and checks a list against the uninstaller's own entry rules.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "support/product_names.h"

namespace listmaker {

struct Options {
    // The ANSI code page of the systems the product is installed on.
    int codePage = 936;
    // Where it is typically installed: joined paths must fit from there.
    std::string targetFolder = "C:\\Program Files\\" MOLVANE_PRODUCT;
};

struct Finding {
    int line;  // 0: not tied to a line of the list
    bool error;
    std::string message;
};

// Every file and folder below folder (a path of the running system), each
// folder after its contents, in the code page; false with findings when a
// name cannot be written so that the uninstaller finds it.
bool MakeList(const std::string& folder, const Options& options, std::string* list, std::vector<Finding>* findings);

// Entries the uninstaller would skip, entries that do not exist, folders
// listed before their contents and things left out.
std::vector<Finding> CheckList(const std::string& folder, const std::string& list, const Options& options);

// The command line: FOLDER [-o LIST], or check FOLDER [LIST]; both take
// --codepage N and --target FOLDER. Returns the exit status.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace listmaker
