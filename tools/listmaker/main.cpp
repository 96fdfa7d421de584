// listmaker: writes and checks "Uninstall.lst" for an installation folder.
#include <iostream>
#include <string>
#include <vector>

#include "listmaker.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return listmaker::Run(args, std::cout, std::cerr);
}
