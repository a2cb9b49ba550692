/*
 * Audits the work step of a job in one pass. StartAudit extracts the nets of each signal layer and
 * then of the whole board, and runs those of the eight analysers that the settings file switches
 * on. An analyser is made at its first use, reused by later runs and kept with its findings until
 * ClearData frees it. Limits come from the settings file, with the analyser's built-in value where
 * a key is left out. Status texts and percentages go to the progress target along the way.
 */
#include "auditcore/framework/OneKeyAudit.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/copper/MinLineSpace.h"
#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/copper/PadWidthAnalyze.h"
#include "auditcore/copper/TestPoint.h"
#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/drillmask/SilkAnalyze.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/MessageTarget.h"

namespace {

constexpr std::size_t kMaxSettingChars = 100;

// Section names are the action names of the report; kept as UTF-8, the text
// the configuration file is decoded to.
std::string Section(const wchar_t* name) {
    return ZrWStringToString(name);
}

// Reads an optional sign and the digits after it and stops at the first other character: "12ab"
// gives 12, and an empty text or one starting with a space gives 0.
int LeadingInteger(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at every digit keeps the next multiplication by ten within range however long
        // the number is. The cap is one above the largest int so that -2147483648 can still be
        // reached; without a minus sign the final clamp brings it down to 2147483647.
        if (value > 2147483648LL) value = 2147483648LL;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, -2147483648LL, 2147483647LL));
}

}  // namespace

OneKeyAudit::OneKeyAudit() {
    GetConfigFilePath();
}

OneKeyAudit::~OneKeyAudit() {
    ClearData();
}

void OneKeyAudit::GetConfigFilePath() {
    strConfigPath = platform::ProgramDir() + "/OneKeyAudit.ini";
}

std::string OneKeyAudit::ReadConfigText() const {
    // Binary mode hands the bytes to the decoder unchanged. A file that cannot be opened gives an
    // empty text, so every setting is then missing and no analyser is enabled.
    std::ifstream in(strConfigPath, std::ios::binary);
    if (!in) return std::string();
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::Cp936ToUtf8(bytes);
}

// The file is read and decoded again for each lookup, so an edit made between two lookups takes
// effect at once. A missing key gives an empty text, which LengthConfig relies on to choose its
// fallback.
std::string OneKeyAudit::GetStringConfig(const char* section, const char* key) const {
    return platform::GetProfileStringFromText(ReadConfigText(), section ? section : "", key ? key : "", "",
                                              kMaxSettingChars);
}

int OneKeyAudit::GetIntConfig(const char* section, const char* key) const {
    return LeadingInteger(GetStringConfig(section, key));
}

double OneKeyAudit::GetDoubleConfig(const char* section, const char* key) const {
    return JsonTextToDouble(GetStringConfig(section, key));
}

double OneKeyAudit::LengthConfig(const std::string& section, const char* key, double fallback) const {
    const std::string text = GetStringConfig(section.c_str(), key);
    // A limit left out must not silently become 0 and switch its check off.
    if (text.empty()) return fallback;
    return GetValFromString(text);
}

// The pointers are reset after the release, so a second call, such as the destructor's after an
// explicit one, frees nothing twice, and the next StartAudit makes new analysers. Anyone still
// holding a pointer to one of them or its findings must drop it first.
void OneKeyAudit::ClearData() {
    if (pMinLineWidth) pMinLineWidth->Release();
    if (pMinLineSpace) MinLineSpace::Release(pMinLineSpace);
    if (pDrillAnalyze) pDrillAnalyze->Release();
    if (pPadWidthAnalyze) pPadWidthAnalyze->Release();
    if (pCopperDistanceEdge) pCopperDistanceEdge->Release();
    if (pSilkAnalyze) pSilkAnalyze->Release();
    if (pTestPoint) pTestPoint->Release();
    if (pAreaAnalyze) pAreaAnalyze->Release();
    pMinLineWidth = nullptr;
    pMinLineSpace = nullptr;
    pDrillAnalyze = nullptr;
    pPadWidthAnalyze = nullptr;
    pCopperDistanceEdge = nullptr;
    pSilkAnalyze = nullptr;
    pTestPoint = nullptr;
    pAreaAnalyze = nullptr;
}

void OneKeyAudit::SendStatus(const std::wstring& text, long lparam) const {
    // On the target's own thread the message is handled at once, so a caller
    // that receives its own messages cannot block itself.
    platform::SendTo(pProgressWnd, platform::Message::Text(kStatusMessage, text, lparam));
}

// The percentage is the total reached so far, not an increment.
void OneKeyAudit::PostProgress(int percent) const {
    if (pProgressWnd) pProgressWnd->Post(platform::Message::Plain(kProgressMessage, 0, percent));
}

void OneKeyAudit::StartAudit() {
    if (!pJob) return;
    ZrStep* step = pJob->GetWorkStep();
    if (!step) return;

    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    // The outer layers are held apart from the inner ones: two inner layers plus top and bottom
    // give 4.
    const int signalCount =
        static_cast<int>(layers.vecInnerSignal.size()) + (layers.pTopSignal ? 1 : 0) + (layers.pBotSignal ? 1 : 0);
    // The first 20 percent are divided among the signal layers: 4 layers get 5 each, and 3 get 6
    // each by integer division. The lower bound of 1 prevents a division by zero on a step without
    // signal layers. The exact 20 is posted after the loops, which makes up for the remainder.
    const long share = 20 / std::max(signalCount, 1);
    if (layers.pTopSignal) {
        SendStatus(L"当前正在分析tl层网络...", share);
        layers.pTopSignal->NetExtract(kNetGap);
    }
    if (layers.pBotSignal) {
        SendStatus(L"当前正在分析bl层网络...", share);
        layers.pBotSignal->NetExtract(kNetGap);
    }
    for (ZrLayerref* inner : layers.vecInnerSignal) {
        // An inner layer reference may lack its layer; the status text then carries an empty name.
        const wchar_t* name = inner->GetLayer() ? inner->GetLayer()->GetName() : L"";
        SendStatus(std::wstring(L"当前正在分析") + name + L"层网络...", share);
        inner->NetExtract(kNetGap);
    }
    PostProgress(20);
    SendStatus(L"当前正在分析层间网络...", 0);
    step->ExtractBoardNet(kNetGap);
    PostProgress(30);

    // The value has to be exactly 1, so a missing section or key leaves the analyser off. The
    // progress calls stand outside the switches, so the percentage also advances past analysers
    // that are off.
    auto enabled = [this](const wchar_t* section) { return GetIntConfig(Section(section).c_str(), "action") == 1; };

    // Every analyser is cleared before it runs, so a second run reports its
    // findings once, not on top of the first run's.
    if (enabled(L"最小线宽")) {
        SendStatus(L"当前正在分析最小线宽...", 0);
        if (!pMinLineWidth) pMinLineWidth = MinLineWidth::Create();
        // The fallback comes from a newly made object and not from the reused analyser, whose
        // limit may still be the one configured for an earlier run. The blocks below do the same.
        const MinLineWidth defaults;
        const std::string section = Section(L"最小线宽");
        pMinLineWidth->ClearResult();
        pMinLineWidth->pStep = step;
        pMinLineWidth->dLimit = LengthConfig(section, "limit", defaults.dLimit);
        pMinLineWidth->AnalyzeAllLayers();
    }
    PostProgress(40);

    if (enabled(L"最小线距")) {
        SendStatus(L"当前正在分析最小线距...", 0);
        if (!pMinLineSpace) pMinLineSpace = MinLineSpace::Create();
        const MinLineSpace defaults;
        const std::string section = Section(L"最小线距");
        pMinLineSpace->ClearResult();
        pMinLineSpace->pStep = step;
        pMinLineSpace->dLimit = LengthConfig(section, "limit", defaults.dLimit);
        pMinLineSpace->AnalyseMinLineSpace();
    }
    PostProgress(50);

    if (enabled(L"孔分析")) {
        SendStatus(L"当前正在分析钻孔...", 0);
        if (!pDrillAnalyze) pDrillAnalyze = DrillAnalyze::Create();
        const DrillAnalyze defaults;
        const std::string section = Section(L"孔分析");
        // All six limits are set on every run, since the analyser is reused and would otherwise
        // work with those of the previous run.
        DrillAnalyze& d = *pDrillAnalyze;
        d.ClearData();
        d.step = step;
        d.viaHoleLimitS = LengthConfig(section, "viaHoleLimitS", defaults.viaHoleLimitS);
        d.viaHoleLimitD = LengthConfig(section, "viaHoleLimitD", defaults.viaHoleLimitD);
        d.plugHoleLimit = LengthConfig(section, "plugHoleLimit", defaults.plugHoleLimit);
        d.viaHoleSegLimit = LengthConfig(section, "viaHoleSegLimit", defaults.viaHoleSegLimit);
        d.plugHoleSegLimit = LengthConfig(section, "plugHoleSegLimit", defaults.plugHoleSegLimit);
        d.ringLimit = LengthConfig(section, "ringLimit", defaults.ringLimit);
        d.StartAnalyze();
    }
    PostProgress(65);

    if (enabled(L"最小焊盘")) {
        SendStatus(L"当前正在分析最小焊盘...", 0);
        if (!pPadWidthAnalyze) pPadWidthAnalyze = PadWidthAnalyze::Create();
        const PadWidthAnalyze defaults;
        const std::string section = Section(L"最小焊盘");
        pPadWidthAnalyze->ClearResult();
        pPadWidthAnalyze->pStep = step;
        pPadWidthAnalyze->regLimit = LengthConfig(section, "regLimit", defaults.regLimit);
        pPadWidthAnalyze->tripLimit = LengthConfig(section, "tripLimit", defaults.tripLimit);
        pPadWidthAnalyze->StartAnalyze();
    }
    PostProgress(75);

    if (enabled(L"铜到板边")) {
        SendStatus(L"当前正在分析铜到板边...", 0);
        if (!pCopperDistanceEdge) pCopperDistanceEdge = CopperDistanceEdge::Create();
        const CopperDistanceEdge defaults;
        const std::string section = Section(L"铜到板边");
        pCopperDistanceEdge->ClearResult();
        pCopperDistanceEdge->pStep = step;
        pCopperDistanceEdge->dLimit = LengthConfig(section, "limit", defaults.dLimit);
        pCopperDistanceEdge->StartAnalyze();
    }
    PostProgress(85);

    if (enabled(L"丝印分析")) {
        SendStatus(L"当前正在分析丝印宽高...", 0);
        if (!pSilkAnalyze) pSilkAnalyze = SilkAnalyze::Create();
        const SilkAnalyze defaults;
        const std::string section = Section(L"丝印分析");
        // The statistics accumulate in the analyser; it has no clear
        // operation of its own, so its results go back to the made state.
        SilkAnalyze& s = *pSilkAnalyze;
        // This value is restored from a newly made object so that it follows the class default,
        // whatever that is.
        s.nLargeBlock = defaults.nLargeBlock;
        s.strWidthRate.clear();
        s.strHeightRate.clear();
        s.strWidthList.clear();
        s.strHeightList.clear();
        s.nWidthPass = s.nWidthFail = s.nHeightPass = s.nHeightFail = 0;
        s.mapWidth.clear();
        s.mapHeight.clear();
        s.pStep = step;
        s.widLimit = LengthConfig(section, "widLimit", defaults.widLimit);
        s.hetLimit = LengthConfig(section, "hetLimit", defaults.hetLimit);
        s.StartAnalyze();
    }
    PostProgress(90);

    if (enabled(L"测试点")) {
        SendStatus(L"当前正在分析测试点...", 0);
        if (!pTestPoint) pTestPoint = TestPoint::Create();
        // A run without mask layers leaves the count alone; start from the
        // made state so that no earlier job's count remains.
        pTestPoint->nTestPointCount = 0;
        pTestPoint->bOilCover = true;
        pTestPoint->pStep = step;
        pTestPoint->StartAnalyze();
    }
    PostProgress(95);

    if (enabled(L"金面积")) {
        SendStatus(L"当前正在分析金面积...", 0);
        if (!pAreaAnalyze) pAreaAnalyze = AreaAnalyze::Create();
        AreaAnalyze& a = *pAreaAnalyze;
        // The layer slots of an earlier run point into an earlier job.
        a.ResetData();
        // The thickness is a member of this object and not a setting from the file, so it has to
        // be set before StartAudit is called.
        a.dThickness = dThickness;
        a.box = step->GetProfBox();
        LayerAnalyze areaLayers;
        areaLayers.pStep = step;
        areaLayers.StartAnalyze();
        // A side is handed over when both its signal and its mask layer exist. Otherwise its two
        // slots stay as ResetData left them.
        if (areaLayers.pTopSignal && areaLayers.pTopMask) {
            a.pTopSignal = areaLayers.pTopSignal;
            a.pTopMask = areaLayers.pTopMask;
        }
        if (areaLayers.pBotSignal && areaLayers.pBotMask) {
            a.pBotSignal = areaLayers.pBotSignal;
            a.pBotMask = areaLayers.pBotMask;
        }
        std::size_t most = 0;
        for (ZrLayerref* drill : areaLayers.vecDrill) {
            const std::size_t count = drill->GetAllEntity().size();
            // Picks the drill layer with the most entities. The first layer is taken even when it
            // is empty, and a tie keeps the earlier one: counts of 0, 12 and 12 select the second
            // layer. The null test relies on ResetData having cleared the slot.
            if (!a.pDrillLayer || count > most) {
                a.pDrillLayer = drill;
                most = count;
            }
        }
        a.StartAnalyze();
    }
    PostProgress(100);
}
