/*
 * Builds the UTF-8 display names of generated rows from fixed word lists, picking words either by
 * a running number or by draws from a Random. Cycled takes an index modulo a list's length,
 * Numbered adds a round number once the list is used up, and Padded zero-pads a number, so names
 * built on a padded number or a round number differ for different numbers. Functions that take a
 * Random draw from it, so the same seed and the same calls repeat the same names.
 */
#include "NameMaker.h"

#include <array>
#include <cstdio>

namespace {

const std::array kAdjectives = {"Crème",       "Café",    "Über",    "Naïve",  "Jalapeño", "Façade",
                                "O'Neill's",   "Jack's",  "Déjà-vu", "Großer", "Ærø",      "Český",
                                "Señor's",     "Smörgås", "Blue",    "Heavy",  "Compact",  "Stainless",
                                "Rock'n'roll", "Petite",  "Kühl",    "Noël",   "Zoë's",    "Bright"};
const std::array kNouns = {"hammer", "drill", "wrench", "bolt set", "screwdriver", "lamp",    "cable",
                           "tape",   "glue",  "saw",    "ladder",   "bucket",      "brush",   "paint",
                           "pliers", "valve", "hose",   "fuse",     "switch",      "socket",  "chisel",
                           "sander", "clamp", "level",  "gloves",   "helmet",      "battery", "charger",
                           "filter", "pump",  "tarp",   "trolley"};
const std::array kSpecs = {"6 mm",  "10 mm", "½ inch", "2 m",  "5 m",    "25 m",  "12 V",
                           "230 V", "XL",    "M",      "1 kg", "500 ml", "no. 4", "Ø 32"};
const std::array kSurnames = {"Müller",  "Dupont",  "O'Brien",  "García",     "Nørgaard", "Šimek",
                              "Łukasik", "Åberg",   "D'Angelo", "Björk",      "François", "Øster",
                              "Renée",   "Dvořák",  "Ibáñez",   "Gonçalves",  "Kovač",    "Sørensen",
                              "Weiß",    "Lefèvre", "Ó Briain", "Hämäläinen", "Żak",      "MacLeod"};
const std::array kCompanySuffixes = {"& Söhne", "Frères",   "Ltd",        "GmbH",  "S.A.",  "Trading",
                                     "Supply",  "Hardware", "Outfitters", "Co-op", "& Cie", "Handel"};
const std::array kFirstNames = {"Zoë",      "José",  "Ingrid", "Seán",  "Renée", "Jürgen",
                                "Agnès",    "Björn", "Chloé",  "Dónal", "Elīna", "François",
                                "Grzegorz", "Håkon", "Inès",   "Łucja"};
// kCities and kCountries both hold 18 entries in matching order, so city(i) and country(i) with
// the same index give a city and its country, e.g. index 7 gives Besançon and France.
const std::array kCities = {"Zürich", "Kraków",   "Malmö",   "São Paulo",     "Montréal",    "Reykjavík",
                            "Köln",   "Besançon", "Ålesund", "Dún Laoghaire", "L'Aquila",    "Saint-Étienne",
                            "Århus",  "Göteborg", "Córdoba", "Brno",          "Cluj-Napoca", "Porto"};
const std::array kCountries = {"Switzerland", "Poland", "Sweden", "Brazil",  "Canada",  "Iceland",
                               "Germany",     "France", "Norway", "Ireland", "Italy",   "France",
                               "Denmark",     "Sweden", "Spain",  "Czechia", "România", "Portugal"};
const std::array kStreets = {"rue de l'Église", "Hauptstraße",        "Calle Mayor", "Storgatan",
                             "Côte-des-Neiges", "St. Patrick's Road", "ulica Długa", "Via dell'Orso"};
const std::array kSites = {"Entrepôt Lyon",  "Lager Köln",     "Magazzino L'Aquila", "Depósito Córdoba",
                           "Main warehouse", "Shop floor",     "Atelier Besançon",   "Lager Zürich",
                           "Annex Malmö",    "O'Connell yard", "Sklad Brno",         "Depot Århus"};
const std::array kSides = {"Nord", "Süd", "Est", "Ouest", "Mitte", "Côté cour", "L'arrière", "Front"};
const std::array kCategoryTops = {"Outils",       "Électricité", "Plomberie", "Jardin & extérieur",
                                  "Peinture",     "Sécurité",    "Visserie",  "Quincaillerie",
                                  "Küchenbedarf", "Bürobedarf",  "Éclairage", "Chauffage"};
const std::array kCategoryMiddles = {"Manuel",       "Électrique", "Pièces détachées", "Zubehör",
                                     "Professional", "D'occasion", "Consumables",      "Großhandel"};
const std::array kTypes = {"Consumable", "Équipement",  "Spare part", "Werkzeug",
                           "Accessory",  "Rental gear", "Kit",        "Matériel"};
const std::array kMakers = {"Fabrique", "Werke", "Industrie", "Manufacturing", "Atelier", "Tools"};

// Appends a blank and the number. (Built by appending: GCC 12 warns falsely on
// a literal + temporary string here.)
void AppendNumber(std::string &name, int number)
{
    name += ' ';
    name += std::to_string(number);
}

template <typename Array> std::string Cycled(const Array &values, int index)
{
    // The index is taken modulo the list's length, so any non-negative index is valid; index 26 in
    // a 24-entry list gives entry 2.
    return values[static_cast<size_t>(index) % values.size()];
}

// A name from a list; past the end of the list a number keeps it unique.
template <typename Array> std::string Numbered(const Array &values, int index)
{
    std::string name = Cycled(values, index);
    // The round counts how often the list has been passed; with the 12 sites, number 13 gives
    // entry 1 in round 1, so "Lager Köln 2", while numbers 0 to 11 stay bare.
    const int round = index / static_cast<int>(values.size());
    if (round > 0)
        AppendNumber(name, round + 1);
    return name;
}

std::string Padded(int number, int width)
{
    char buffer[24];
    // Zero-pads to at least width digits, and a wider number keeps all its digits: Padded(42, 6)
    // is "000042", Padded(1234567, 6) is "1234567".
    std::snprintf(buffer, sizeof buffer, "%0*d", width, number);
    return buffer;
}

} // namespace

namespace NameMaker {

std::string item(Random &random, int index)
{
    // The three words are random and may repeat between items; only the padded index + 1 at the
    // end, e.g. "(000042)" for index 41, keeps names distinct for distinct indices.
    return Cycled(kAdjectives, random.between(0, static_cast<int>(kAdjectives.size()) - 1)) + " " +
           Cycled(kNouns, random.between(0, static_cast<int>(kNouns.size()) - 1)) + " " +
           Cycled(kSpecs, random.between(0, static_cast<int>(kSpecs.size()) - 1)) + " (" +
           Padded(index + 1, 6) + ")";
}

std::string company(int index)
{
    const int combinations = static_cast<int>(kSurnames.size() * kCompanySuffixes.size());
    // The surname cycles fastest and the suffix advances once per 24 indices, giving 24 × 12 = 288
    // distinct pairs; index 25 gives "Dupont Frères".
    std::string name =
        Cycled(kSurnames, index) + " " + Cycled(kCompanySuffixes, index / static_cast<int>(kSurnames.size()));
    // Past 288 the pairs repeat, so a round number is added: index 300 gives "Renée & Söhne 2".
    if (index >= combinations)
        AppendNumber(name, index / combinations + 1);
    return name;
}

std::string city(int index)
{
    return Cycled(kCities, index);
}

std::string country(int index)
{
    return Cycled(kCountries, index);
}

std::string street(Random &random)
{
    return std::to_string(random.between(1, 240)) + ", " +
           Cycled(kStreets, random.between(0, static_cast<int>(kStreets.size()) - 1));
}

std::string firstName(int index)
{
    return Cycled(kFirstNames, index);
}

std::string lastName(int index)
{
    return Cycled(kSurnames, index);
}

std::string manufacturer(int index)
{
    // Uniqueness comes from Numbered on the six makers alone; the surname at index × 7 only varies
    // the text, e.g. index 1 gives "Åberg Werke" and index 6 "Weiß Fabrique 2".
    return Cycled(kSurnames, index * 7) + " " + Numbered(kMakers, index);
}

std::string location(int level, int number)
{
    // Level 1 is a named site, level 2 a numbered hall with a side, and every other level a shelf;
    // number 2 at level 2 gives "Hall 03 – Est".
    switch (level) {
    case 1:
        return Numbered(kSites, number);
    case 2:
        return "Hall " + Padded(number + 1, 2) + " – " + Cycled(kSides, number);
    default:
        return "Shelf " + Padded(number + 1, 4);
    }
}

std::string category(int level, int number)
{
    switch (level) {
    case 1:
        return Numbered(kCategoryTops, number);
    case 2:
        // Number 9 at level 2 gives "Électrique 010"; level 3 or any other level gives "Série
        // 0001" for number 0.
        return Cycled(kCategoryMiddles, number) + " " + Padded(number + 1, 3);
    default:
        return "Série " + Padded(number + 1, 4);
    }
}

std::string itemType(int level, int number)
{
    // Only level 1 uses Numbered; every other level gives a variant such as "Consumable – variante
    // 001" for number 0.
    return level == 1 ? Numbered(kTypes, number)
                      : Cycled(kTypes, number) + " – variante " + Padded(number + 1, 3);
}

} // namespace NameMaker
