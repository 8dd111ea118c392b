#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes a stock database of a named size from the template database, through
// plain SQLite inserts in one transaction. The same size, seed and end date
// always give the same rows.

struct GeneratorSize
{
    std::string name;
    int items = 0;
    int movements = 0;
    int locations = 0;
    int companies = 0;
    int categories = 0;
    int types = 0;
    int manufacturers = 0;
    int years = 0;          // movements are spread over this many years before the end date
    double rentShare = 1.0; // scales how often a receiving or shipping is a rent
};

// The sizes "tiny", "demo", "S", "M", "L", "XL"; nullptr for another name.
const GeneratorSize *FindGeneratorSize(const std::string &name);
std::vector<std::string> GeneratorSizeNames();

struct GeneratorOptions
{
    GeneratorSize size;
    std::uint64_t seed = 20240917;
    std::string endDate = "2024-12-31"; // ISO date of the last movement day
};

// What was written, for the caller's report.
struct GeneratorCounts
{
    std::int64_t items = 0;
    std::int64_t movements = 0;
    std::int64_t openRents = 0;
    std::int64_t returnedRents = 0;
};

// Copies templatePath to outputPath (replacing it) and fills it. The file
// appears under outputPath only when complete. Throws std::runtime_error.
GeneratorCounts GenerateDatabase(const std::string &templatePath, const std::string &outputPath,
                                 const GeneratorOptions &options);
