#pragma once

#include <string>

class AreaAnalyze;
class CopperDistanceEdge;
class DrillAnalyze;
class MinLineSpace;
class MinLineWidth;
class PadWidthAnalyze;
class SilkAnalyze;
class TestPoint;
class ZrJob;
namespace platform {
class MessageTarget;
}

// Runs a fixed sequence of analyses on the work step of a job in one call:
// the layer nets and board nets first, then track width, spacing, holes,
// pads, copper to edge, silkscreen, test points and gold area, each when its
// section of "OneKeyAudit.ini" (in the program folder, code page 936) says
// action=1. Status texts go to the progress target as message 1144, progress
// percentages as posted message 1145. The analysers stay with the driver so
// that the caller can read their results; each is made at its first run,
// cleared before every later run and deleted by ClearData.
class OneKeyAudit {
public:
    static constexpr unsigned kStatusMessage = 1144;
    static constexpr unsigned kProgressMessage = 1145;

    static OneKeyAudit* Create() { return new OneKeyAudit(); }
    void Release() { delete this; }

    OneKeyAudit();
    ~OneKeyAudit();
    // The driver owns its analysers; a copy would free them twice.
    OneKeyAudit(const OneKeyAudit&) = delete;
    OneKeyAudit& operator=(const OneKeyAudit&) = delete;

    // Sets the configuration path to "OneKeyAudit.ini" in the program folder.
    void GetConfigFilePath();
    // Settings of the configuration file; sections and keys are UTF-8 and
    // compared without regard to ASCII letter case. The integer is read from
    // the leading digits (0 when absent or not a number), the double like C
    // atof but independent of the locale, the text cut at 100 characters.
    int GetIntConfig(const char* section, const char* key) const;
    double GetDoubleConfig(const char* section, const char* key) const;
    std::string GetStringConfig(const char* section, const char* key) const;

    // Deletes the eight analysers.
    void ClearData();
    // Nothing without a job or without a work step.
    void StartAudit();

    std::string strConfigPath;
    platform::MessageTarget* pProgressWnd = nullptr;
    ZrJob* pJob = nullptr;
    double dThickness = 1.6;
    MinLineWidth* pMinLineWidth = nullptr;
    MinLineSpace* pMinLineSpace = nullptr;
    DrillAnalyze* pDrillAnalyze = nullptr;
    PadWidthAnalyze* pPadWidthAnalyze = nullptr;
    CopperDistanceEdge* pCopperDistanceEdge = nullptr;
    SilkAnalyze* pSilkAnalyze = nullptr;
    TestPoint* pTestPoint = nullptr;
    AreaAnalyze* pAreaAnalyze = nullptr;

private:
    // The configuration text decoded to UTF-8; empty when the file is missing.
    std::string ReadConfigText() const;
    // A length setting read with GetValFromString; an absent or empty key
    // gives the fallback (the analyser's default).
    double LengthConfig(const std::string& section, const char* key, double fallback) const;
    void SendStatus(const std::wstring& text, long lparam) const;
    void PostProgress(int percent) const;
};
