// stocklane-gen: writes a stock database of a named size.
//
//   stocklane-gen SIZE OUTPUT [--template FILE] [--seed N] [--end YYYY-MM-DD]
//
// The template defaults to basestk.ddb beside this program.

#include "Generator.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// Prints the command line and every size name that GeneratorSizeNames offers, then returns 2 as
// the exit status for bad arguments; a failed generation returns 1 instead.
int Usage()
{
    std::cerr << "usage: stocklane-gen SIZE OUTPUT [--template FILE] [--seed N] [--end YYYY-MM-DD]\n  sizes:";
    for (const std::string &name : GeneratorSizeNames())
        std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
}

// Finds the running program through the /proc/self/exe link that Linux provides; when that link
// cannot be read, it returns the bare name, which then resolves against the current directory.
std::string TemplateBesideProgram()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("basestk.ddb") : (self.parent_path() / "basestk.ddb").string();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return Usage();
    const GeneratorSize *size = FindGeneratorSize(argv[1]);
    if (!size)
        return Usage();
    GeneratorOptions options;
    options.size = *size;
    const std::string output = argv[2];
    std::string templatePath = TemplateBesideProgram();
    // Options come in option-value pairs, and the loop stops when no value follows. With argc 6,
    // the pair at 3 and 4 is read and argv[5] is left over, so (6 - 3) % 2 is 1 and the check
    // below rejects it.
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--template")
            templatePath = value;
        else if (option == "--seed")
            options.seed = std::stoull(value);
        else if (option == "--end")
            options.endDate = value;
        else
            return Usage();
    }
    if ((argc - 3) % 2 != 0)
        return Usage();

    try {
        const auto start = std::chrono::steady_clock::now();
        const GeneratorCounts counts = GenerateDatabase(templatePath, output, options);
        // Wall-clock seconds from steady_clock, which changes to the system clock do not move.
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::cout << "wrote " << output << " (size " << size->name << ", seed " << options.seed
                  << "): " << counts.items << " items, " << counts.movements << " movements, "
                  << size->locations << " locations, " << size->companies << " companies, "
                  << counts.openRents << " open rents, " << counts.returnedRents << " returned rents in "
                  << elapsed.count() << " s\n";
    } catch (const std::exception &error) {
        std::cerr << "stocklane-gen: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
