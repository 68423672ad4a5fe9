// Writes a synthetic channel directory for trying the program and its benchmarks on large lists:
//   make_directory <folder> [--channels N] [--countries N] [--categories N] [--large]
// --large stands for --channels 200000.

#include "DirectoryGenerator.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

namespace {
int Usage() {
    std::cerr << "usage: make_directory <folder> [--channels N] [--countries N] [--categories N] [--large]\n";
    return 2;
}

// Accepts only a whole decimal number from 1 to 10000000, and leaves value unchanged on failure;
// for example "12x" fails because end stops at 'x', and "0" fails the lower bound.
bool ReadCount(const char* text, int& value) {
    char* end = nullptr;
    long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < 1 || number > 10000000) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    std::string folder = argv[1];
    vistrel::tools::DirectoryShape shape;
    // Options may come in any order and a later one overrides an earlier one, so "--channels 5
    // --large" ends with 200000 channels.
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--large") {
            shape.channels = 200000;
        } else if (i + 1 < argc && option == "--channels") {
            if (!ReadCount(argv[++i], shape.channels)) {
                return Usage();
            }
        } else if (i + 1 < argc && option == "--countries") {
            if (!ReadCount(argv[++i], shape.countries)) {
                return Usage();
            }
        } else if (i + 1 < argc && option == "--categories") {
            if (!ReadCount(argv[++i], shape.categories)) {
                return Usage();
            }
        } else {
            return Usage();
        }
    }
    // Failures from creating the folder or writing the directory exit with 1, while bad arguments
    // exit with 2 from Usage.
    try {
        std::filesystem::create_directories(folder);
        // The slash is added only after the folder is created, so creation uses the name as given.
        if (folder.back() != '/') {
            folder += '/';
        }
        vistrel::tools::WriteSyntheticDirectory(folder, shape);
    } catch (const std::exception& error) {
        std::cerr << "make_directory: " << error.what() << "\n";
        return 1;
    }
    std::cout << "Wrote " << shape.channels << " channels in " << shape.countries << " countries and "
              << shape.categories << " categories plus \"Others\" to " << folder << "\n";
    return 0;
}
