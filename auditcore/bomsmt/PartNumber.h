#pragma once

#include <string>

// Decoders of manufacturer part numbers of passive chip components. Each
// reads one numbering scheme and gives the case size (inch code such as
// 0603), the nominal value (picofarads + "pf" for capacitors, ohms + "r" for
// resistors), the rated voltage and the tolerance as short texts.
//
// Parse empties the four fields first, so a field this number does not
// yield is empty after a successful Parse; after a failed Parse the fields
// are not meaningful. Part numbers are ASCII; upper case reads as lower
// case; other bytes pass through. Parse never throws.
class PartNumberBase {
public:
    PartNumberBase() = default;
    virtual ~PartNumberBase() = default;
    PartNumberBase(const PartNumberBase&) = default;
    PartNumberBase& operator=(const PartNumberBase&) = default;

    virtual bool Parse(std::string partNumber) = 0;
    virtual std::string GetCaseSize() const { return caseSize; }
    virtual std::string GetValue() const { return value; }
    virtual std::string GetVoltage() const { return voltage; }
    virtual std::string GetTolerance() const { return tolerance; }

protected:
    void ClearFields();

    std::string caseSize;
    std::string value;
    std::string voltage;
    std::string tolerance;
};

// 20-character capacitor numbers beginning "cga".
class CatalogPartNumber : public PartNumberBase {
public:
    bool Parse(std::string partNumber) override;
};

// Multilayer chip capacitors of 18 or more characters with a known series.
class ChipMultilayerPartNumber : public PartNumberBase {
public:
    bool Parse(std::string partNumber) override;
};

// 11-character chip resistors beginning "era".
class E24PartNumber : public PartNumberBase {
public:
    bool Parse(std::string partNumber) override;
};

// Chip resistors beginning "erj" (hyphens allowed).
class ERJPartNumber : public PartNumberBase {
public:
    bool Parse(std::string partNumber) override;
};

// Chip resistors of 10 to 19 characters beginning "rk73".
class RK73PartNumber : public PartNumberBase {
public:
    bool Parse(std::string partNumber) override;
};

// Chip resistors of 12 or more characters beginning "sfr".
class SFRPartNumber : public PartNumberBase {
public:
    bool Parse(std::string partNumber) override;
};

// Value codes: "4r7" gives 4.70000, "r47" 0.47000, "104" (two mantissa
// digits and an exponent) 100000.00000, "1002" 10000.00000; another length
// without "r" gives 0.00000 and fewer than three characters the empty text.
std::string DecodeValueCode(const std::string& code);

// Code tables of the decoders, each (code) -> text; the empty text when the
// code is not in the table. A code matches a row only in full.
std::string GetCatalogCaseSize(const std::string& code);
std::string GetCatalogVoltage(const std::string& code);
std::string GetCatalogTolerance(const std::string& code);
std::string GetChipMultilayerCaseSize(const std::string& code);
std::string GetE24CaseSize(const std::string& code);
std::string GetE24Tolerance(const std::string& code);
std::string GetERJCaseSize(const std::string& code);
std::string GetRK73CaseSize(const std::string& code);
// The matched packaging code itself, so that its length tells how far to skip.
std::string GetRK73PackagingCode(const std::string& code);
std::string GetRK73Tolerance(const std::string& code);
std::string GetSFRCaseSize(const std::string& code);
