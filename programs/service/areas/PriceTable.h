#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <json/json.h>

// The order options a price is made of, as the desktop's order record
// carries them (sizes in centimetres, texts as the order form sends them).
struct PriceRequest {
    double lengthCm = 0.0;
    double widthCm = 0.0;
    int quantity = 0;
    int layers = 0;
    std::string thickness;    // "1.6"
    std::string copper;       // outer copper weight in ounces, "1"
    std::string finish;       // surface finish text
    std::string maskColour;   // solder mask colour text
    std::string silkColour;   // silkscreen colour text
    std::string viaDrill;     // smallest via class in mm, "0.3"
    bool halfHoles = false;
    bool blindVias = false;
    bool impedance = false;
};

// A price made from the table: each fee rounded to cents, the total their
// sum less the discount, and the delivery time.
struct PriceQuote {
    double areaSquareMetres = 0.0;  // the whole order
    double weightKg = 0.0;
    double engineering = 0.0;  // set-up fee of the layer count
    double board = 0.0;        // area price with quantity break and thickness
    double copper = 0.0;
    double finish = 0.0;
    double colour = 0.0;       // mask and silkscreen colours
    double vias = 0.0;         // small drills and blind vias
    double halfHoles = 0.0;
    double test = 0.0;         // electrical test, and impedance control
    double original = 0.0;     // the sum of the fees
    double discount = 0.0;
    double total = 0.0;
    int deliveryDays = 0;
};

// The price table of the service: a JSON file in the data folder, written
// with the documented defaults when it is missing and read again before
// every price, so that an edit takes effect at once. A file that cannot be
// read or holds a wrong value leaves the last good table in force, and the
// reason is handed to the caller to log (once per change of the file).
class PriceTable {
public:
    explicit PriceTable(std::string path);

    // Writes the default table when no file is there; false when it cannot.
    bool EnsureFile();
    // Reads the file when it changed since the last read. `problem` is set
    // (and true returned) when a changed file was refused; the last good
    // table stays.
    bool Refresh(std::string& problem);
    // The price of the request under the table in force; false with
    // `problem` set for a request it cannot price (no size, quantity or
    // layer count).
    bool Quote(const PriceRequest& request, PriceQuote& quote, std::string& problem);

    // The default table's text.
    static std::string DefaultText();

private:
    struct Tier {
        int layers = 0;
        double perSquareMetre = 0.0;
        double engineering = 0.0;
        int days = 0;
    };
    struct Break {
        int fromQuantity = 0;
        double factor = 1.0;
    };
    struct Process {
        double fixed = 0.0;
        double perSquareMetre = 0.0;
        int extraDays = 0;
    };
    struct Table {
        std::vector<Tier> tiers;  // ascending layer counts
        std::vector<Break> breaks;  // ascending quantities
        std::map<std::string, double> thickness, copper, finish, maskColour, silkColour, viaDrill;
        Process halfHoles, blindVias, impedance;
        double testPerSquareMetre = 0.0;
        double testMinimum = 0.0;
        double discountPercent = 0.0;
        double kgPerSquareMetreMm = 0.0;
    };

    static bool Parse(const Json::Value& root, Table& table, std::string& problem);
    const Tier& TierFor(int layers) const;
    double BreakFactor(int quantity) const;

    std::string m_path;
    std::mutex m_mutex;
    Table m_table;
    bool m_loaded = false;
    std::string m_lastSeen;  // the text last read, good or not
};
