/*
 * Prices a board order from a JSON table that can be edited while the service runs. Refresh reads
 * the file and replaces the table in force only when the whole text parses; otherwise the last
 * good table, at first the built-in defaults, stays. Quote computes every price item from that
 * table under the same mutex, so a quote never mixes two tables. Refresh must run at least once
 * before Quote, because it is what first fills the table. EnsureFile only writes the default text
 * where no file exists and loads nothing.
 */
#include "programs/service/areas/PriceTable.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "deskshell/net/ServiceJson.h"

namespace {

// The documented defaults (README, "The local service"). Option texts are
// the ones the desktop's order record carries.
const char* const kDefaultTable = R"({
  "layers": [
    {"layers": 1, "pricePerSquareMetre": 40, "engineeringFee": 10, "deliveryDays": 3},
    {"layers": 2, "pricePerSquareMetre": 60, "engineeringFee": 15, "deliveryDays": 4},
    {"layers": 4, "pricePerSquareMetre": 150, "engineeringFee": 40, "deliveryDays": 6},
    {"layers": 6, "pricePerSquareMetre": 230, "engineeringFee": 60, "deliveryDays": 8},
    {"layers": 8, "pricePerSquareMetre": 320, "engineeringFee": 80, "deliveryDays": 10}
  ],
  "quantityBreaks": [
    {"fromQuantity": 1, "factor": 1.0},
    {"fromQuantity": 50, "factor": 0.9},
    {"fromQuantity": 200, "factor": 0.8},
    {"fromQuantity": 1000, "factor": 0.7}
  ],
  "thicknessPerSquareMetre": {"0.4": 30, "0.6": 20, "0.8": 10, "1.0": 5, "1.2": 0, "1.6": 0, "2.0": 15, "2.5": 30},
  "copperWeightPerSquareMetre": {"1": 0, "2": 35, "3": 70},
  "surfaceFinishPerSquareMetre": {"有铅喷锡": 0, "无铅喷锡": 8, "沉金": 30},
  "maskColourPerSquareMetre": {"绿色": 0, "蓝色": 5, "红色": 5, "黄色": 5, "白色": 8, "黑色": 8, "哑黑色": 10},
  "silkColourPerSquareMetre": {"白色": 0, "黑色": 3},
  "viaDrillPerSquareMetre": {"0.3": 0, "0.25": 8, "0.2": 15, "0.15": 30},
  "specialProcesses": {
    "halfHoles": {"fixed": 20, "perSquareMetre": 15, "extraDays": 1},
    "blindVias": {"fixed": 60, "perSquareMetre": 80, "extraDays": 3},
    "impedanceControl": {"fixed": 15, "perSquareMetre": 0, "extraDays": 1}
  },
  "electricalTest": {"perSquareMetre": 5, "minimum": 3},
  "discountPercent": 0,
  "weightKgPerSquareMetrePerMm": 1.85
}
)";

// Rounds to two decimals, halves away from zero.
double Cents(double value) { return std::round(value * 100.0) / 100.0; }

bool ReadText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// The member as a number not below zero; false with the reason otherwise.
bool Amount(const Json::Value& object, const char* name, double& out, std::string& problem) {
    const Json::Value* member = ServiceJsonMember(object, name);
    if (!member || !member->isNumeric() || member->asDouble() < 0.0) {
        problem = std::string("\"") + name + "\" must be a number not below 0";
        return false;
    }
    out = member->asDouble();
    return true;
}

// Reads through Amount, so negative numbers are refused as well. The cast drops the fraction and
// the comparison notices it: 2.5 becomes 2, which differs, and is refused.
bool Whole(const Json::Value& object, const char* name, int& out, std::string& problem) {
    double value = 0.0;
    if (!Amount(object, name, value, problem)) return false;
    out = static_cast<int>(value);
    if (out != value) {
        problem = std::string("\"") + name + "\" must be a whole number";
        return false;
    }
    return true;
}

// Keys are option texts taken as they stand, so "1.0" and "1" are different entries.
bool AmountMap(const Json::Value& root, const char* name, std::map<std::string, double>& out, std::string& problem) {
    const Json::Value* member = ServiceJsonMember(root, name);
    if (!member || !member->isObject()) {
        problem = std::string("\"") + name + "\" must be an object of option texts and amounts";
        return false;
    }
    for (const std::string& key : member->getMemberNames()) {
        double value = 0.0;
        if (!Amount(*member, key.c_str(), value, problem)) {
            // The map's name is put in front, giving for example: thicknessPerSquareMetre: "0.4"
            // must be a number not below 0.
            problem = std::string(name) + ": " + problem;
            return false;
        }
        out[key] = value;
    }
    return true;
}

// An option text that the table doesn't list adds nothing to the price.
double Lookup(const std::map<std::string, double>& table, const std::string& key) {
    const auto found = table.find(key);
    return found == table.end() ? 0.0 : found->second;
}

}  // namespace

PriceTable::PriceTable(std::string path) : m_path(std::move(path)) {}

std::string PriceTable::DefaultText() { return kDefaultTable; }

bool PriceTable::EnsureFile() {
    if (::access(m_path.c_str(), F_OK) == 0) return true;
    // O_EXCL makes the creation fail if a file appeared since the check above, so an existing
    // table is never overwritten. The new file is readable and writable by its owner only.
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string text = DefaultText();
    const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && whole;
}

// Appends to the lists in `table` and stops at the first problem, so the caller should pass an
// empty table and discard it on false.
bool PriceTable::Parse(const Json::Value& root, Table& table, std::string& problem) {
    if (!root.isObject()) {
        problem = "the table is no JSON object";
        return false;
    }
    const Json::Value* tiers = ServiceJsonMember(root, "layers");
    // An empty list is refused because TierFor falls back to the last tier and needs at least one.
    if (!tiers || !tiers->isArray() || tiers->empty()) {
        problem = "\"layers\" must be a list of layer counts with their prices";
        return false;
    }
    for (const Json::Value& entry : *tiers) {
        Tier tier;
        if (!Whole(entry, "layers", tier.layers, problem) || !Amount(entry, "pricePerSquareMetre", tier.perSquareMetre, problem) ||
            !Amount(entry, "engineeringFee", tier.engineering, problem) || !Whole(entry, "deliveryDays", tier.days, problem))
            return false;
        table.tiers.push_back(tier);
    }
    // TierFor takes the first tier that is large enough, which is the closest one only in
    // ascending order.
    std::sort(table.tiers.begin(), table.tiers.end(), [](const Tier& a, const Tier& b) { return a.layers < b.layers; });
    const Json::Value* breaks = ServiceJsonMember(root, "quantityBreaks");
    if (!breaks || !breaks->isArray()) {
        problem = "\"quantityBreaks\" must be a list";
        return false;
    }
    for (const Json::Value& entry : *breaks) {
        Break step;
        if (!Whole(entry, "fromQuantity", step.fromQuantity, problem) || !Amount(entry, "factor", step.factor, problem))
            return false;
        table.breaks.push_back(step);
    }
    // BreakFactor lets later entries replace earlier ones, so the order in the file must not
    // matter.
    std::sort(table.breaks.begin(), table.breaks.end(),
              [](const Break& a, const Break& b) { return a.fromQuantity < b.fromQuantity; });
    if (!AmountMap(root, "thicknessPerSquareMetre", table.thickness, problem) ||
        !AmountMap(root, "copperWeightPerSquareMetre", table.copper, problem) ||
        !AmountMap(root, "surfaceFinishPerSquareMetre", table.finish, problem) ||
        !AmountMap(root, "maskColourPerSquareMetre", table.maskColour, problem) ||
        !AmountMap(root, "silkColourPerSquareMetre", table.silkColour, problem) ||
        !AmountMap(root, "viaDrillPerSquareMetre", table.viaDrill, problem))
        return false;
    const Json::Value* processes = ServiceJsonMember(root, "specialProcesses");
    // Pairs each JSON name with the member it fills, so the three processes share one set of
    // checks.
    const std::pair<const char*, Process*> named[] = {
        {"halfHoles", &table.halfHoles}, {"blindVias", &table.blindVias}, {"impedanceControl", &table.impedance}};
    for (const auto& entry : named) {
        const Json::Value* process = processes ? ServiceJsonMember(*processes, entry.first) : nullptr;
        if (!process) {
            problem = std::string("\"specialProcesses\" must hold \"") + entry.first + "\"";
            return false;
        }
        if (!Amount(*process, "fixed", entry.second->fixed, problem) ||
            !Amount(*process, "perSquareMetre", entry.second->perSquareMetre, problem) ||
            !Whole(*process, "extraDays", entry.second->extraDays, problem))
            return false;
    }
    const Json::Value* test = ServiceJsonMember(root, "electricalTest");
    if (!test) {
        problem = "\"electricalTest\" is missing";
        return false;
    }
    return Amount(*test, "perSquareMetre", table.testPerSquareMetre, problem) &&
           Amount(*test, "minimum", table.testMinimum, problem) &&
           Amount(root, "discountPercent", table.discountPercent, problem) &&
           Amount(root, "weightKgPerSquareMetrePerMm", table.kgPerSquareMetreMm, problem);
}

// Returns true when `problem` holds something new to report, not when the table changed. Loading a
// good table and finding nothing new both return false.
bool PriceTable::Refresh(std::string& problem) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    const bool read = ReadText(m_path, text);
    // Unchanged text ends the call here, so a refused file is reported once and not on each call.
    // The loaded flag keeps the first call from leaving before the defaults are in place.
    if (read && m_loaded && text == m_lastSeen) return false;
    if (!m_loaded) {
        // Until a file was good, the defaults are the last good table.
        Json::Value root;
        ServiceJsonRead(DefaultText(), root);
        std::string unused;
        Parse(root, m_table, unused);
        m_loaded = true;
    }
    if (!read) {
        // The marker stands in for file text. Once the file is readable again its text differs
        // from the marker, so it is parsed again even if nothing in it changed.
        if (m_lastSeen == "\x01") return false;
        m_lastSeen = "\x01";  // told once until the file is back
        problem = "the price table " + m_path + " cannot be read; the last good table stays in force";
        return true;
    }
    // Remembered before parsing, so that a bad text counts as seen too.
    m_lastSeen = text;
    Json::Value root;
    Table table;
    if (!ServiceJsonRead(text, root)) {
        problem = "the price table " + m_path + " is no JSON; the last good table stays in force";
        return true;
    }
    // Parsing goes into a local table, so a refusal halfway through leaves the one in force
    // untouched.
    if (!Parse(root, table, problem)) {
        problem = "the price table " + m_path + " is refused: " + problem + "; the last good table stays in force";
        return true;
    }
    m_table = std::move(table);
    return false;
}

// The smallest tier with at least the wanted layers: with the defaults, 3 layers are priced as 4,
// and 10 layers get the last tier, 8. The reference points into the table, so the caller must hold
// the mutex while using it.
const PriceTable::Tier& PriceTable::TierFor(int layers) const {
    for (const Tier& tier : m_table.tiers)
        if (tier.layers >= layers) return tier;
    return m_table.tiers.back();
}

// Factors replace each other and are not multiplied: with the defaults a quantity of 250 passes
// the steps 1, 50 and 200 and gets 0.8. Below the first step the factor is 1.
double PriceTable::BreakFactor(int quantity) const {
    double factor = 1.0;
    for (const Break& step : m_table.breaks)
        if (quantity >= step.fromQuantity) factor = step.factor;
    return factor;
}

bool PriceTable::Quote(const PriceRequest& request, PriceQuote& quote, std::string& problem) {
    // Written as "not above 0" so that a size that is not a number is refused as well. A refused
    // request leaves `quote` unchanged.
    if (!(request.lengthCm > 0.0) || !(request.widthCm > 0.0) || request.quantity <= 0 || request.layers <= 0) {
        problem = "the board size, the quantity and the layer count must be above 0";
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const Table& t = m_table;
    const Tier& tier = TierFor(request.layers);
    // Square centimetres to square metres, for the whole quantity: 50 boards of 10 by 10 cm are
    // 100 / 10000 * 50 = 0.5.
    const double area = request.lengthCm * request.widthCm / 10000.0 * request.quantity;
    quote = PriceQuote();
    quote.areaSquareMetres = area;
    quote.engineering = Cents(tier.engineering);
    // The quantity factor lowers only the tier's price, not the thickness surcharge. For those 50
    // boards with 2 layers and "1.6", the defaults give 0.5 * (60 * 0.9 + 0) = 27.
    quote.board = Cents(area * (tier.perSquareMetre * BreakFactor(request.quantity) + Lookup(t.thickness, request.thickness)));
    quote.copper = Cents(area * Lookup(t.copper, request.copper));
    quote.finish = Cents(area * Lookup(t.finish, request.finish));
    quote.colour = Cents(area * (Lookup(t.maskColour, request.maskColour) + Lookup(t.silkColour, request.silkColour)));
    // A process that was not ordered costs nothing; one that was costs its fixed part plus its
    // price by area.
    const auto process = [area](const Process& p, bool used) { return used ? p.fixed + area * p.perSquareMetre : 0.0; };
    quote.vias = Cents(area * Lookup(t.viaDrill, request.viaDrill) + process(t.blindVias, request.blindVias));
    quote.halfHoles = Cents(process(t.halfHoles, request.halfHoles));
    // The minimum applies to the electrical test alone, before impedance control is added: 0.5
    // square metres would cost 2.50, so 3 is charged.
    quote.test = Cents(std::max(area * t.testPerSquareMetre, t.testMinimum) + process(t.impedance, request.impedance));
    // Adds the items already rounded, so the sum agrees with the amounts shown one by one. The
    // example comes to 15 + 27 + 3 = 45 when the other options cost nothing.
    quote.original = Cents(quote.engineering + quote.board + quote.copper + quote.finish + quote.colour + quote.vias +
                           quote.halfHoles + quote.test);
    // At 10 percent, 45 would give a discount of 4.50 and a total of 40.50.
    quote.discount = Cents(quote.original * t.discountPercent / 100.0);
    quote.total = Cents(quote.original - quote.discount);
    // The thickness text doubles as millimetres here: 0.5 * 1.6 * 1.85 = 1.48 kg. atof gives 0 for
    // text that doesn't start with a number.
    quote.weightKg = Cents(area * std::atof(request.thickness.c_str()) * t.kgPerSquareMetreMm);
    // Extra days add up: 2 layers with half holes and blind vias take 4 + 1 + 3 = 8 days by the
    // defaults.
    quote.deliveryDays = tier.days + (request.halfHoles ? t.halfHoles.extraDays : 0) +
                         (request.blindVias ? t.blindVias.extraDays : 0) + (request.impedance ? t.impedance.extraDays : 0);
    return true;
}
