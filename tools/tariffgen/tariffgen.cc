/*
 * Builds a made-up tariff as an ordered JSON tree and returns it as text. One Generator holds the
 * options, a random stream and a weighted vocabulary; apart from the planted words, every draw
 * comes from that one stream. The order of calls is therefore part of the result: one draw added,
 * dropped or moved changes what follows it. Run writes the fixed registries, then shares the
 * wanted line count out over the chapters, correcting the remainder by what each one really
 * produced. Planting comes last and uses a second stream.
 */
#include "tariffgen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velor::tariffgen {
namespace {

using json = nlohmann::ordered_json;

// splitmix64: the same sequence on every platform and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // Steps the state by a fixed odd constant, then mixes a copy of it; the mixed value never goes
  // back into the state. The arithmetic relies on unsigned 64-bit wraparound.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1 by remainder. n must be positive: zero would divide by zero, and a negative n
  // would turn into a huge unsigned divisor.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // Requires: lo <= hi.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result can
  // be 0 but never reaches 1.
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  // Uses up one draw whatever p is, so changing a probability does not by itself shift the stream;
  // the branch it selects may.
  bool Chance(double p) { return Unit() < p; }

 private:
  std::uint64_t state_;
};

// Words of the nomenclature, most frequent first; the tail is made of
// syllables so that the index has a long run of rare words.
const char* const kCommonWords[] = {"demás",          "partes",
                                    "aparatos",       "máquinas",
                                    "productos",      "incluso",
                                    "materias",       "artículos",
                                    "peso",           "superior",
                                    "inferior",       "igual",
                                    "contenido",      "preparados",
                                    "utilizados",     "tipo",
                                    "vehículos",      "tejidos",
                                    "fibras",         "algodón",
                                    "plástico",       "metal",
                                    "acero",          "hierro",
                                    "madera",         "papel",
                                    "cartón",         "vidrio",
                                    "cerámica",       "aluminio",
                                    "cobre",          "caucho",
                                    "sintéticas",     "artificiales",
                                    "frescos",        "refrigerados",
                                    "congelados",     "secos",
                                    "salados",        "cocidos",
                                    "conservas",      "envases",
                                    "inmediatos",     "venta",
                                    "menor",          "uso",
                                    "doméstico",      "industrial",
                                    "eléctricos",     "motor",
                                    "potencia",       "cilindrada",
                                    "dispositivos",   "equipos",
                                    "instrumentos",   "medida",
                                    "control",        "accesorios",
                                    "piezas",         "hojas",
                                    "tiras",          "barras",
                                    "perfiles",       "tubos",
                                    "alambre",        "chapas",
                                    "placas",         "bloques",
                                    "polvo",          "gránulos",
                                    "soluciones",     "mezclas",
                                    "aceites",        "grasas",
                                    "azúcar",         "leche",
                                    "carne",          "pescado",
                                    "frutas",         "hortalizas",
                                    "cereales",       "harina",
                                    "semillas",       "plantas",
                                    "flores",         "animales",
                                    "especie",        "raza",
                                    "pura",           "reproductores",
                                    "sacrificio",     "vivos",
                                    "despojos",       "trozos",
                                    "deshuesados",    "canales",
                                    "filetes",        "jugos",
                                    "bebidas",        "alcohol",
                                    "vino",           "cerveza",
                                    "tabaco",         "minerales",
                                    "químicos",       "orgánicos",
                                    "inorgánicos",    "compuestos",
                                    "derivados",      "ácidos",
                                    "sales",          "ésteres",
                                    "pinturas",       "barnices",
                                    "tintas",         "perfumes",
                                    "jabones",        "prendas",
                                    "vestir",         "punto",
                                    "hombres",        "mujeres",
                                    "niños",          "calzado",
                                    "suela",          "sombreros",
                                    "joyas",          "monedas",
                                    "herramientas",   "cuchillos",
                                    "cerraduras",     "muebles",
                                    "lámparas",       "juguetes",
                                    "juegos",         "deporte",
                                    "armas",          "municiones",
                                    "relojes",        "música",
                                    "ópticos",        "fotográficos",
                                    "médicos",        "quirúrgicos",
                                    "proyectores",    "receptores",
                                    "televisión",     "teléfonos",
                                    "redes",          "datos",
                                    "memoria",        "circuitos",
                                    "integrados",     "transformadores",
                                    "acumuladores",   "cables",
                                    "conductores",    "aislados",
                                    "interruptores",  "bombas",
                                    "compresores",    "ventiladores",
                                    "calderas",       "hornos",
                                    "refrigeradores", "grúas",
                                    "tractores",      "automóviles",
                                    "motocicletas",   "bicicletas",
                                    "remolques",      "aeronaves",
                                    "barcos",         "embarcaciones",
                                    "vagones",        "locomotoras",
                                    "nuevos",         "usados",
                                    "montados",       "presentados",
                                    "forma",          "sistemas",
                                    "unidades",       "combinados",
                                    "formando",       "cuerpo",
                                    "anchura",        "longitud",
                                    "espesor",        "diámetro",
                                    "volumen",        "grado",
                                    "alcohólico",     "volumétrico",
                                    "temperatura",    "presión",
                                    "velocidad",      "capacidad",
                                    "distintos",      "excepto",
                                    "destinados",     "fabricación",
                                    "reparación",     "montaje",
                                    "vehículos",      "civiles"};

// The constructor joins two to four of these into each invented word. Its draw takes the bound
// from the array's size, so entries can be added freely, though that changes the output for every
// seed.
const char* const kSyllables[] = {"ca",   "la",   "mi",  "tor", "ne", "sa", "pe",  "ri",
                                  "do",   "nu",   "ble", "gra", "fi", "lo", "ven", "ta",
                                  "cion", "mo",   "se",  "tri", "vo", "ga", "bé",  "zo",
                                  "lí",   "quer", "sol", "án",  "ño"};

// A ranked word list with a running total of weights beside it. Both vectors have the same length
// and order: cumulative_[i] is the chance of drawing word i or an earlier one.
class Vocabulary {
 public:
  explicit Vocabulary(Random& rnd) {
    for (const char* w : kCommonWords) words_.push_back(w);
    // Counts entries, not distinct words: the syllables may form the same word twice, and each
    // copy then keeps its own rank and weight.
    while (words_.size() < 4000) {
      std::string w;
      int n = rnd.Between(2, 4);
      for (int i = 0; i < n; ++i) w += kSyllables[rnd.Below(std::size(kSyllables))];
      words_.push_back(w);
    }
    double total = 0;
    for (std::size_t r = 0; r < words_.size(); ++r) {
      // The weight falls with rank: the first word weighs 1, the second about 0.48, the tenth
      // about 0.09. Moving a word in the common list thus changes how often it turns up.
      total += 1.0 / std::pow(static_cast<double>(r + 1), 1.05);
      cumulative_.push_back(total);
    }
    // Scales the totals so that the last is exactly 1, which puts them on the same range as
    // Unit().
    for (double& c : cumulative_) c /= total;
  }
  const std::string& Draw(Random& rnd) const {
    double u = rnd.Unit();
    // Finds the first running total not below u, so a word is hit in proportion to the step it
    // adds. The binary search needs the totals in ascending order, which positive weights ensure.
    std::size_t i =
        std::lower_bound(cumulative_.begin(), cumulative_.end(), u) - cumulative_.begin();
    // The last total is 1 and u is below 1, so the search finds an entry; the clamp merely guards
    // the index.
    return words_[std::min(i, words_.size() - 1)];
  }

 private:
  std::vector<std::string> words_;
  std::vector<double> cumulative_;
};

// Phrase picks from this list with a literal 10. Change that number along with the list, since a
// shorter list would be read past its end.
const char* const kJoiners[] = {"de", "con", "para", "o", "y", "sin", "en", "los", "las", "del"};

// n (0..99) as two digits.
std::string Two(int n) {
  // The braces make a string of these two characters, so 7 gives "07". Parentheses would select
  // the constructor that takes a count and a fill character.
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// Changes a plain ASCII first letter and nothing else. A word such as "ácidos" starts with a
// multi-byte UTF-8 character and stays in lower case, which keeps its bytes intact.
std::string Capitalize(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

class Generator {
 public:
  // Building the vocabulary already draws from rnd_, so the seed decides the invented words as
  // well, and the chapters start from wherever that leaves the stream.
  Generator(const Options& o) : options_(o), rnd_(o.seed), vocab_(rnd_) {}
  std::string Run();

 private:
  std::string Phrase(int min_words, int max_words) {
    std::string out;
    int n = rnd_.Between(min_words, max_words);
    for (int i = 0; i < n; ++i) {
      // A joiner can stand between two words but not at either end. It is drawn before the word
      // that follows it, in about three gaps out of ten.
      if (i) out += rnd_.Chance(0.3) ? std::string(" ") + kJoiners[rnd_.Below(10)] + " " : " ";
      out += vocab_.Draw(rnd_);
    }
    return Capitalize(out);
  }
  // One draw picks the kind of text: 22% are a bare "demás" line, 8% start with "Partes de", 6%
  // give a weight and the other 64% are free phrases. The thresholds are cumulative, so they must
  // stay in ascending order.
  std::string LineText() {
    double u = rnd_.Unit();
    if (u < 0.22) return rnd_.Chance(0.5) ? "Los demás" : "Las demás";
    if (u < 0.30) return "Partes de " + Phrase(1, 3);
    if (u < 0.36) return "De peso superior a " + std::to_string(rnd_.Between(1, 900)) + " kg";
    return Phrase(2, 10);
  }
  json Duty(int chapter);
  json Canary(int chapter);
  void Registries(json& src);
  json Chapter(int chapter, int target_lines);
  void PlantScaleWords(json& chapters);

  // Members are initialized in the order declared here. rnd_ must stay ahead of vocab_, whose
  // constructor draws from it.
  Options options_;
  Random rnd_;
  Vocabulary vocab_;
};

// Rates are kept as text with a decimal comma and go into the JSON as strings.
const char* const kRates[] = {"0",   "1,7", "2,2", "2,7", "3,2", "3,7", "4",  "4,5",  "5",
                              "6,5", "8",   "9,6", "10",  "12",  "14",  "16", "17,3", "20"};

// Builds one duty record. Group items refer to entries of "lines" by zero-based index, so the
// order of the pushes matters: C is 0, T is 1, then origins 1 and 2 take 2 and 3.
json Generator::Duty(int chapter) {
  json lines = json::array();
  json groups = json::object();
  lines.push_back({{"origin", "C"}, {"final", "0"}});
  std::string mfn = kRates[rnd_.Below(std::size(kRates))];
  double kind = rnd_.Unit();
  json t;
  // Picks the form of the T duty: 58% a plain rate, 14% an amount per unit, 12% a rate plus an
  // amount, 8% a rate with a bound and 8% a rate with a levy. The rate is drawn beforehand even if
  // the form leaves it out.
  if (kind < 0.58) {
    t = {{"origin", "T"}, {"final", mfn}};
  } else if (kind < 0.72) {
    t = {{"origin", "T"},
         {"final", {{"amount", std::to_string(rnd_.Between(2, 300)) + ",5"}, {"unit", "K"}}}};
  } else if (kind < 0.84) {
    t = {{"origin", "T"},
         {"final",
          json::array(
              {mfn, {{"amount", std::to_string(rnd_.Between(10, 250)) + ",1"}, {"unit", "K"}}})}};
  } else if (kind < 0.92) {
    t = {{"origin", "T"},
         {"final", mfn},
         {"bounds",
          json::array(
              {{{"kind", rnd_.Between(1, 2)},
                {"final", {{"amount", std::to_string(rnd_.Between(1, 40))}, {"unit", "U"}}}}})}};
  } else {
    t = {{"origin", "T"}, {"final", json::array({mfn, {{"levy", "S"}}})}};
  }
  if (rnd_.Chance(0.05)) t["notes"] = json::array({1});
  lines.push_back(t);
  lines.push_back({{"origin", "1"}, {"final", rnd_.Chance(0.5) ? "0" : "3,5"}});
  lines.push_back({{"origin", "2"}, {"final", "0"}});
  // Four entries exist by now, so the M line lands at index 4, the number its group item carries.
  // A line inserted earlier would need that number raised.
  if (rnd_.Chance(0.2)) {
    lines.push_back({{"origin", "M"}, {"final", "0"}});
    groups["M"] = {
        {"items",
         json::array({{{"type", "!"}, {"countries", json::array({"MA", "TN"})}, {"line", 4}}})}};
  }
  double measure = rnd_.Unit();
  if (measure < 0.03) {
    // Taken before the push, so it is the index the new line will get: 4 normally, 5 when the M
    // line was added.
    int at = static_cast<int>(lines.size());
    // The order number and the two countries match the entries under "orders" in Registries;
    // change them together.
    lines.push_back({{"origin", "T"}, {"order", "09.4450"}, {"final", "0"}});
    groups["T"] = {{"items", json::array({{{"type", "%"},
                                           {"prefix", "K1"},
                                           {"countries", json::array({"US", "CA"})},
                                           {"line", at}}})}};
  } else if (measure < 0.05) {
    int at = static_cast<int>(lines.size());
    lines.push_back({{"origin", "T"}, {"final", "0"}});
    groups["T"] = {{"items", json::array({{{"type", "&"}, {"code", "S"}, {"line", at}}})}};
  }
  json d = {{"regime", json::array({"L", "L", rnd_.Chance(0.03) ? "L-VP" : "L"})},
            {"unit", rnd_.Chance(0.4) ? "NU" : "--"},
            {"vat", rnd_.Chance(0.2) ? "10" : "21"},
            {"lines", lines}};
  if (!groups.empty()) d["groups"] = groups;
  // Note 20 is one of those Registries defines.
  if (rnd_.Chance(0.02)) d["excise"] = {{"text", "Sí"}, {"notes", json::array({20})}};
  (void)chapter;
  return d;
}

// Every code line gets the "igic" rate, 7 in about four cases out of five and otherwise 3; one in
// ten also gets three "aiem" rates.
json Generator::Canary(int chapter) {
  json c = {{"igic", rnd_.Chance(0.8) ? "7" : "3"}};
  if (rnd_.Chance(0.1)) c["aiem"] = json::array({"5", "5", "5"});
  (void)chapter;
  return c;
}

// Writes the fixed tables and draws nothing, so they are the same for every seed. The symbol,
// unit, levy and note codes that Duty and Chapter use are defined here, so a new code there needs
// an entry here.
void Generator::Registries(json& src) {
  src["format"] = 1;
  src["version"] = "8.24";
  src["update"] = {{"text", "Arancel sintético"}, {"number", "9999"}, {"date", "01/01/2027"}};
  src["stopWords"] =
      json::array({"a", "al",   "con", "de",  "del", "e",   "el", "en",  "la", "las", "lo",  "los",
                   "o", "para", "por", "que", "se",  "sin", "su", "sus", "u",  "un",  "una", "y"});
  src["symbols"] = {{"OBS", json::array({{{"code", "CV"}, {"text", "Control veterinario"}},
                                         {{"code", "SEG"}, {"text", "Control de seguridad"}}})},
                    {"RC", json::array({{{"code", "L"}, {"text", "Libertad comercial"}},
                                        {{"code", "VP"}, {"text", "Vigilancia previa"}}})},
                    {"RA", json::array({{{"code", "K1"}, {"text", "Contingente arancelario"}},
                                        {{"code", "S"}, {"text", "Suspensión"}}})},
                    {"AR", json::array({{{"code", "K"}, {"text", "EUR por 100 kg"}},
                                        {{"code", "U"}, {"text", "EUR por unidad"}}})},
                    {"UN", json::array({{{"code", "NU"}, {"text", "Número de unidades"}}})}};
  src["units"] = json::array(
      {{{"unit", "K"}, {"text", "EUR/100 kg"}, {"description", "Euros por 100 kilogramos"}},
       {{"unit", "U"}, {"text", "EUR/p/st"}, {"description", "Euros por unidad"}}});
  src["levies"] = json::array(
      {{{"levy", "S"}, {"text", "AD S/Z"}, {"description", "Derecho adicional sobre el azúcar"}}});
  // Each origin that Duty writes (C, T, 1, 2, M) appears in the origins of some country. MA and
  // TN, listed in the M group, both carry M.
  src["countries"] =
      json::array({{{"sigla", "FR"}, {"code", "001"}, {"name", "Francia"}, {"origins", "C"}},
                   {{"sigla", "NO"}, {"code", "028"}, {"name", "Noruega"}, {"origins", "E"}},
                   {{"sigla", "MA"}, {"code", "204"}, {"name", "Marruecos"}, {"origins", "MT"}},
                   {{"sigla", "TN"}, {"code", "212"}, {"name", "Túnez"}, {"origins", "MT"}},
                   {{"sigla", "KE"}, {"code", "346"}, {"name", "Kenia"}, {"origins", "AT"}},
                   {{"sigla", "US"}, {"code", "400"}, {"name", "Estados Unidos"}, {"origins", "T"}},
                   {{"sigla", "CA"}, {"code", "404"}, {"name", "Canadá"}, {"origins", "T"}},
                   {{"sigla", "CN"}, {"code", "720"}, {"name", "China"}, {"origins", "1T"}},
                   {{"sigla", "BD"}, {"code", "666"}, {"name", "Bangladés"}, {"origins", "2"}}});
  src["orders"] = json::array({{{"order", "09.4450"}, {"country", "US"}, {"date1", "01-07-25"}},
                               {{"order", "09.4450"}, {"country", "CA"}, {"date1", "01-07-25"}}});
  json chapter_notes = json::array();
  for (int c = 1; c <= 97; ++c)
    chapter_notes.push_back({{"chapter", c},
                             {"n", 1},
                             {"text", "Nota de derechos del capítulo " + std::to_string(c) + "."}});
  src["notes"] = {
      {"IZ", json::array({{{"n", 1}, {"text", "Véanse las disposiciones complementarias."}},
                          {{"n", 20}, {"text", "Sujeto a impuestos especiales."}}})},
      {"chapter", chapter_notes}};
}

// Makes one chapter of roughly target_lines lines, counting its own line and one per heading. The
// target is approximate, because a group of codes once begun is finished even if it overshoots.
json Generator::Chapter(int chapter, int target_lines) {
  const std::string cc = Two(chapter);
  json ch = {{"chapter", chapter},
             {"text", Phrase(3, 8)},
             {"note", "<p><b>Notas.</b></p><p>1. " + Phrase(20, 60) + ".</p>"},
             {"explanatory", "<p>" + Phrase(30, 80) + ".</p>"}};
  json headings = json::array();
  // One heading per 16 lines, so a target of 208 gives 13. The upper limit is the number of
  // two-digit codes from 01 to 99; the lower one keeps a small chapter from having no heading.
  int headings_count = std::clamp(target_lines / 16, 1, 99);
  std::vector<int> numbers(99);
  for (int i = 0; i < 99; ++i) numbers[i] = i + 1;
  // A partial shuffle: each step swaps a random unused number into place i, so the first
  // headings_count numbers are distinct. The sort after it covers just those, putting the headings
  // in code order.
  for (int i = 0; i < headings_count; ++i) std::swap(numbers[i], numbers[i + rnd_.Below(99 - i)]);
  std::sort(numbers.begin(), numbers.begin() + headings_count);
  // Sets aside the chapter line and the heading lines: 208 with 13 headings leaves 194 for the
  // lines below them.
  int budget = target_lines - 1 - headings_count;
  for (int k = 0; k < headings_count; ++k) {
    std::string heading = cc + Two(numbers[k]);
    json lines = json::array();
    // An even share of what is left, varied by up to 6: 194 over 13 headings is 14, so 8 to 20.
    // Earlier headings may have overspent and made the budget negative, hence the minimum of 1.
    int want = std::max(1, budget / (headings_count - k) + rnd_.Between(-6, 6));
    // Subheadings 10..99 in order; each a leaf, or a group of eight- and
    // ten-digit codes; text lines now and then.
    int sub = 0;
    while (static_cast<int>(lines.size()) < want && sub < 98) {
      // The step is at least 1 and the loop stops at 98, so sub rises on every pass and no
      // six-digit code repeats within the heading.
      sub = std::min(99, sub + rnd_.Between(1, 12));
      std::string six = heading + Two(sub);
      // A text line has neither code nor duty, and it does not advance sub.
      if (rnd_.Chance(0.08)) lines.push_back({{"level", 1}, {"text", Phrase(2, 6) + ":"}});
      if (rnd_.Chance(0.45)) {
        json leaf = {{"code", six + "0000"},
                     {"level", 1},
                     {"text", LineText()},
                     {"duty", Duty(chapter)},
                     {"canary", Canary(chapter)}};
        if (rnd_.Chance(0.05)) leaf["notes"] = json::array({1});
        if (rnd_.Chance(0.05)) leaf["symbols"] = json::array({"SEG"});
        lines.push_back(leaf);
        continue;
      }
      // The head of a group carries a bare six-digit code and no duty; the duties sit on the
      // ten-digit codes below it.
      lines.push_back({{"code", six}, {"level", 1}, {"text", LineText()}});
      int eight = 0;
      int children = rnd_.Between(2, 6);
      for (int c = 0; c < children && eight < 90; ++c) {
        // Steps of at most 20 reach no more than 80 after four children, so five always fit and
        // just a sixth can be dropped by the limit of 90. The cap keeps the number at two digits.
        eight = std::min(99, eight + rnd_.Between(1, 20));
        std::string e8 = six + Two(eight);
        if (rnd_.Chance(0.3)) {
          lines.push_back({{"code", e8}, {"level", 2}, {"text", LineText()}});
          int tail = 0;
          for (int g = rnd_.Between(2, 4); g > 0 && tail < 90; --g) {
            // Tails start at 01 or above, so these codes cannot clash with the "00" ending of an
            // undivided eight-digit code. A fourth code is dropped only when three steps of 30
            // have reached 90.
            tail = std::min(99, tail + rnd_.Between(1, 30));
            std::string ten = e8 + Two(tail);
            lines.push_back({{"code", ten},
                             {"level", 3},
                             {"text", LineText()},
                             {"duty", Duty(chapter)},
                             {"canary", Canary(chapter)}});
          }
        } else {
          lines.push_back({{"code", e8 + "00"},
                           {"level", 2},
                           {"text", LineText()},
                           {"duty", Duty(chapter)},
                           {"canary", Canary(chapter)}});
        }
      }
    }
    // Charges the lines really made, so the following headings absorb any excess or shortfall.
    budget -= static_cast<int>(lines.size());
    headings.push_back({{"heading", heading},
                        {"text", Phrase(4, 16) + "."},
                        {"explanatory", "<p>" + Phrase(20, 60) + ".</p>"},
                        {"lines", lines}});
  }
  ch["headings"] = headings;
  return ch;
}

void Generator::PlantScaleWords(json& chapters) {
  // Changing the seed starts this stream from another state than rnd_, which has finished its work
  // by the time this runs.
  Random plant(options_.seed ^ 0x5EA4C4ull);
  const double chance[] = {0.5, 0.5, 0.05, 0.05};
  for (json& ch : chapters)
    for (json& h : ch["headings"])
      for (json& line : h["lines"]) {
        // Needs a "text" string on every line, which Chapter provides; a line without one would
        // make the conversion throw.
        std::string text = line["text"];
        // Four separate draws per line, so a line can get several of the words or none. The
        // chances go by position and must follow the order of kPlantedWords.
        for (int w = 0; w < 4; ++w)
          if (plant.Chance(chance[w])) text += std::string(" ") + kPlantedWords[w];
        line["text"] = text;
      }
}

std::string Generator::Run() {
  json src;
  Registries(src);
  json chapters = json::array();
  std::vector<int> numbers;
  for (int c = 1; c <= 97; ++c)
    if (c != 77) numbers.push_back(c);  // chapter 77 is reserved in the nomenclature
  int budget = options_.lines;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Divides what is left by the chapters still to come: 20000 over 96 gives 208, and the
    // variation below makes that 104 to 312. The minimum of 3 leaves room for a chapter, a heading
    // and a line.
    int share = std::max(3, budget / static_cast<int>(numbers.size() - i));
    int target = std::max(3, share + rnd_.Between(-share / 2, share / 2));
    json ch = Chapter(numbers[i], target);
    // Counts as Chapter does: one for the chapter, one per heading and one per line. This must
    // happen before ch is moved away.
    int made = 1;
    for (const auto& h : ch["headings"]) made += 1 + static_cast<int>(h["lines"].size());
    budget -= made;
    chapters.push_back(std::move(ch));
  }
  if (options_.plantScaleWords) PlantScaleWords(chapters);
  src["chapters"] = std::move(chapters);
  return src.dump();
}

}  // namespace

// A new Generator for each call, so no random state carries over and equal options give equal
// text.
std::string GenerateSource(const Options& options) {
  return Generator(options).Run();
}

}  // namespace velor::tariffgen
