#pragma once

#include "Random.h"

#include <string>

// Names for generated rows: UTF-8, with accents and apostrophes, unique where
// the program looks rows up by name (items, companies, groups).
namespace NameMaker {

std::string item(Random &random, int index);
std::string company(int index);
std::string city(int index);
std::string country(int index);
std::string street(Random &random);
std::string firstName(int index);
std::string lastName(int index);
std::string manufacturer(int index);

// Group trees: the name of a row at a level (1 top .. 3) with a running number.
std::string location(int level, int number);
std::string category(int level, int number);
std::string itemType(int level, int number);

} // namespace NameMaker
