#include "boardkit/camio/ParseAperture.h"

ParseAperture::~ParseAperture() = default;

void ParseAperture::Release() {
    delete this;
}

void ParseAperture::Init(int apertureNumber, ZRUnitType unit, const std::wstring& templateName,
                         const std::vector<double>& parameters) {
    m_nApertureNumber = apertureNumber;
    m_unit = unit;
    m_templateName = templateName;
    m_parameters = parameters;
}
