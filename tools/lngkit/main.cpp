// lngkit: templates and checks of the translation file "uninstall.lng".
#include <iostream>
#include <string>
#include <vector>

#include "kit.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return lngkit::Run(args, std::cout, std::cerr);
}
