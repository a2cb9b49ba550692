#pragma once

#include <cstdint>

#include "boardkit/model/ZrSymbolCircle.h"

// A drill tool: a round symbol with the tool table's compensation number,
// feed rate and rotate value, and a display colour (0x00BBGGRR) taken from
// the layer palette when the tool is made. It draws, measures, clones and
// mirrors as a circle; its texts are its name.
class ZrSymbolTool : public ZrSymbolCircle {
public:
    // Takes the palette's least-used colour, which counts one more user.
    static ZrSymbolTool* Create();

    void SetCompensateNumber(int number) { m_nCompensateNumber = number; }
    int GetCompensateNumber() const { return m_nCompensateNumber; }
    void SetFeedrate(double rate) { m_feedrate = rate; }
    double GetFeedrate() const { return m_feedrate; }
    void SetRotate(double rotate) { m_rotate = rotate; }
    double GetRotate() const { return m_rotate; }
    void SetColor(std::uint32_t colour) { m_nColor = colour; }
    std::uint32_t GetColor() const { return m_nColor; }

    SymbolType GetSymbolType() const override { return SYMBOL_TOOL; }
    std::wstring FormatStr(ZRUnitType unit) override;
    std::wstring getSizeStr(ZRUnitType unit) override;
    std::wstring GetODBName(ZRUnitType unit) override;

protected:
    ZrSymbolTool() = default;

private:
    int m_nCompensateNumber = 0;
    double m_feedrate = 0.0;
    double m_rotate = 0.0;
    std::uint32_t m_nColor = 0;
};
